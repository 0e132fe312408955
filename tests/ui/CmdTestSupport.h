#pragma once

// Helpers for the command and dialog tests: one QApplication for the test program, and a
// watcher that answers the modal message boxes a handler opens.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "support/Images.h"
#include "ui/QtSettingsStore.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

namespace zanto::test {

using Bytes = std::vector<std::uint8_t>;

// The test support's HEX builder and byte generator (independent of the program's writer).
inline std::string hexText(const Bytes& data) {
    return test::hexImage(data);
}

// A grid cell's text for byte b ("0x" and two upper-case digits).
inline QString byteCell(std::uint8_t b) {
    return QStringLiteral("0x%1").arg(b, 2, 16, QChar(u'0')).toUpper().replace("0X", "0x");
}

inline Bytes fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

// The one QApplication of the test program, shared with the window tests.
inline QApplication& cmdTestApp() {
    return zanto::test::app();
}

// A window that ended the program earlier in this test process (closing the main window calls
// QCoreApplication::exit) leaves every later modal loop returning at once. Running the main loop
// once clears that, so each test starts as a fresh program would.
inline void clearPendingQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// While alive, every message box that becomes visible is recorded and answered with the next
// answer of the queue (then with `fallback`).
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton fallback = QMessageBox::Ok)
        : m_fallback(fallback) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    void queue(QMessageBox::StandardButton b) { m_answers.push_back(b); }
    const std::vector<SeenBox>& seen() const { return m_seen; }

private:
    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("zantoAnswered").toBool()) continue;
            box->setProperty("zantoAnswered", true);
            m_seen.push_back({box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                              box->standardButtons()});
            QMessageBox::StandardButton answer = m_fallback;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.erase(m_answers.begin());
            }
            QAbstractButton* button = box->button(answer);
            if (button) {
                button->click();
            } else {
                box->reject();
            }
        }
    }

    QTimer m_timer;
    QMessageBox::StandardButton m_fallback;
    std::vector<QMessageBox::StandardButton> m_answers;
    std::vector<SeenBox> m_seen;
};

// While alive, drives every modal dialog (file dialogs, message boxes, the COM window) that
// becomes visible: each one gets the next queued action, run from the event loop so that the
// action may itself open a nested dialog. A dialog without an action left is rejected and
// recorded as unexpected, so a test never hangs on a dialog.
class ModalDriver {
public:
    using Action = std::function<void(QDialog*)>;
    struct Seen {
        QString className;
        QString objectName;
        QString title;
        QString text;  // message boxes only
        QString informative;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool expected = true;
    };

    // The newest driver alive is the one that answers; an older one waits until it is gone.
    ModalDriver() {
        active().push_back(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (active().back() == this) poll();
        });
        m_timer.start(5);
    }
    ~ModalDriver() { std::erase(active(), this); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    void then(Action a) { m_actions.push_back(std::move(a)); }
    // Answers a message box with `button`.
    void thenAnswer(QMessageBox::StandardButton button) {
        then([button](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            if (box && box->button(button)) {
                box->button(button)->click();
            } else {
                d->reject();
            }
        });
    }
    // Types `path` into a file dialog's name box, as a user does (selectFile leaves a focused
    // box alone), and accepts it; `look` sees the dialog as it was offered.
    void thenTypeFileName(const QString& path, std::function<void(QFileDialog*)> look = {}) {
        then([path, look = std::move(look)](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr) << "expected a file dialog";
            if (look) look(fd);
            auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(path);
            // Through QDialog: QFileDialog keeps its override protected.
            d->accept();
        });
    }
    const std::vector<Seen>& seen() const { return m_seen; }
    std::size_t pending() const { return m_actions.size(); }
    int unexpected() const {
        int n = 0;
        for (const Seen& s : m_seen)
            n += s.expected ? 0 : 1;
        return n;
    }

private:
    static std::vector<ModalDriver*>& active() {
        static std::vector<ModalDriver*> drivers;
        return drivers;
    }

    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible() || dialog->property("zantoDriven").toBool())
                continue;
            dialog->setProperty("zantoDriven", true);
            Seen seen{QString::fromLatin1(dialog->metaObject()->className()),
                      dialog->objectName(),
                      dialog->windowTitle(),
                      {},
                      {},
                      QMessageBox::NoIcon,
                      {},
                      !m_actions.empty()};
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                seen.text = box->text();
                seen.informative = box->informativeText();
                seen.icon = box->icon();
                seen.buttons = box->standardButtons();
            }
            m_seen.push_back(seen);
            Action action;
            if (!m_actions.empty()) {
                action = std::move(m_actions.front());
                m_actions.pop_front();
            } else {
                action = [](QDialog* d) { d->reject(); };
            }
            QPointer<QDialog> guard(dialog);
            QTimer::singleShot(0, dialog, [guard, action] {
                if (guard) action(guard);
            });
        }
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    std::vector<Seen> m_seen;
};

// `data` as an Intel HEX file `name` in `dir`; its path.
inline QString writeHexFile(const QTemporaryDir& dir, const QString& name, const Bytes& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string text = hexText(data);
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// Selects the device named `device` and the whole chip as the block range.
inline void selectWholeChip(frmMain& w, const std::string& device) {
    const auto& rows = w.deviceTable().DevTable;
    int index = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Name == device) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << device;
    w.selectDevice(index);
    ASSERT_TRUE(w.hasDevice());
    QComboBox* size = w.CmbSize();
    size->setCurrentIndex(size->count() - 1);
    w.CmbSize_Click();
}

// Opens `path` with the window's Open button and its file dialog.
inline void openFile(frmMain& w, const QString& path) {
    ModalDriver driver;
    driver.thenTypeFileName(path);
    QTest::mouseClick(w.Cmd_Open(), Qt::LeftButton);
    ASSERT_EQ(driver.pending(), 0u);
    ASSERT_EQ(driver.unexpected(), 0);
}

// The grid shows `data`, a cell a byte, and the sum label its checksum.
inline void expectGridShows(const frmMain& w, const Bytes& data) {
    ASSERT_EQ(w.gridModel()->rowCount(), static_cast<int>(data.size() / 16));
    for (std::size_t a = 0; a < data.size(); ++a) {
        const int row = static_cast<int>(a / 16) + 1, col = static_cast<int>(a % 16) + 1;
        ASSERT_EQ(w.gridCellText(row, col), byteCell(data[a])) << "address " << a;
    }
    unsigned sum = 0;
    for (auto b : data)
        sum += b;
    char expected[32];
    std::snprintf(expected, sizeof expected, "CheckSum:%04X", sum & 0xFFFF);
    EXPECT_EQ(w.LblCheckSUM()->text().toStdString(), expected);
}

// The program started as main starts it, on the shipped zanto.ini, with its settings and runtime
// folder in a temporary folder: for the tests that drive the window's file commands.
class StartedAppTest : public ::testing::Test {
protected:
    // Starts the program after making `folders` below the temporary folder.
    void startApp(std::initializer_list<const char*> folders) {
        cmdTestApp();
        clearPendingQuit();
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("XDG_RUNTIME_DIR", m_tmp.filePath("run").toLocal8Bit());
        QDir().mkpath(m_tmp.filePath("run"));
        for (const char* folder : folders)
            QDir().mkpath(m_tmp.filePath(QString::fromUtf8(folder)));
        m_settings = std::make_unique<QtSettingsStore>(m_tmp.filePath("config/zanto.conf"));
        m_app = std::make_unique<Application>(
            *m_settings,
            Application::Options{QStringLiteral(ZANTO_BIN_DIR), m_tmp.filePath("run/zanto"),
                                 [](const QString&, const QString&) {}, [] {}});
        ASSERT_TRUE(m_app->start());
        w = m_app->mainWindow();
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<Application> m_app;
    frmMain* w = nullptr;
};

}  // namespace zanto::test
