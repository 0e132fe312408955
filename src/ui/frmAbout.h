#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zanto {

// The version window: title, version, description, the device file's version and the support
// page. Created hidden at start-up and only hidden again when closed, so every showing has the
// same texts.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QLabel* lblDescription() const { return m_lblDescription; }
    QLabel* Label_zanto_rev() const { return m_labelZantoRev; }
    QLabel* lblDisclaimer() const { return m_lblDisclaimer; }
    QPushButton* Command1() const { return m_command1; }
    QPushButton* cmdOK() const { return m_cmdOK; }

    // The address Command1 opens.
    void setSupportAddress(const QString& address) { m_supportAddress = address; }
    const QString& supportAddress() const { return m_supportAddress; }
    // Only an http or https address with a host is handed to the desktop's opener: the value
    // comes from the settings store, and a file path or another scheme there would otherwise
    // start whatever program is registered for it.
    static bool isWebAddress(const QString& address);

public slots:
    // Opens the support page; returns whether it was handed on. Nothing is shown either way.
    bool Command1_Click();
    void cmdOK_Click();

private:
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblDescription = nullptr;
    QLabel* m_labelZantoRev = nullptr;
    QLabel* m_lblDisclaimer = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QString m_supportAddress;
};

}  // namespace zanto
