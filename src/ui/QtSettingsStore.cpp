/*
 * Keeps section/key string pairs in QSettings, joining the two names into one path and converting
 * between std::string and QString on the way.
 */
#include "QtSettingsStore.h"

namespace zanto {

namespace {

QString keyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + u'/' + QString::fromStdString(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore() : m_settings(QStringLiteral("zanto"), QStringLiteral("zanto")) {}

QtSettingsStore::QtSettingsStore(const QString& fileName)
    : m_settings(fileName, QSettings::IniFormat) {}

std::string QtSettingsStore::read(const std::string& section, const std::string& key,
                                  const std::string& def) const {
    const QVariant value = m_settings.value(keyPath(section, key));
    // An invalid value means the key is absent; a key stored with an empty text gives that empty
    // text, not `def`.
    if (!value.isValid()) return def;
    return value.toString().toStdString();
}

void QtSettingsStore::save(const std::string& section, const std::string& key,
                           const std::string& value) {
    m_settings.setValue(keyPath(section, key), QString::fromStdString(value));
    // QSettings would otherwise hold the change back and write it later from the event loop.
    m_settings.sync();
}

}  // namespace zanto
