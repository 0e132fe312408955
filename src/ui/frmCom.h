#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zanto {

class SerialPort;
class SettingsStore;

// The COM port settings window: port number and the DTR/RTS levels, stored at once. Choosing a
// port opens it on the spot so an unusable one is reported while the user is still here; the
// window holds the port open while shown and always closes it when it goes.
class frmCom : public QDialog {
    Q_OBJECT

public:
    // `appTitle` is the program's title, the caption of its message box. `resolvePath` maps a port
    // number to the device it stands for (shown beside the list); when empty, the port's own
    // deviceName() after setPortNumber is shown.
    frmCom(SerialPort& port, SettingsStore& settings, QString appTitle, QWidget* parent = nullptr,
           std::function<std::string(int)> resolvePath = {});
    ~frmCom() override;

    // USB adapters ("ch341a:1:5") listed after COM1..COM20; choosing one makes it the
    // programmer (settings "CH341A", "Port"). Before Form_Load.
    void setAdapters(std::vector<std::string> names) { m_adapters = std::move(names); }

    // The load steps: list filled, saved port selected (and opened), boxes set from the settings.
    // Run once before exec().
    void Form_Load();

    // Converts twips to pixels at this window's logical DPI, times the factor that lets the
    // captions of the current font fit (1 when they fit as drawn).
    int twips(int t) const;
    double layoutScale() const { return m_scale; }

    QLabel* Label1 = nullptr;
    QComboBox* Cmb_com = nullptr;
    QLabel* LabelPath = nullptr;
    QPushButton* Cmd_Close = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* CheckRTS = nullptr;
    QCheckBox* CheckDTR = nullptr;
    QLabel* LabelCTS = nullptr;
    QLabel* LabelDSR = nullptr;

public slots:
    void Cmb_com_Click();
    void CheckRTS_Click();
    void CheckDTR_Click();
    void Cmd_Close_Click();

    // Every way out of the window (close button, Esc, the title bar's close box) passes here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Unload();
    void fitToTexts();
    void showPath(int number);
    void reportUnusable();

    SerialPort& m_port;
    SettingsStore& m_settings;
    QString m_appTitle;
    std::function<std::string(int)> m_resolvePath;
    std::vector<std::string> m_adapters;
    bool m_unloaded = false;
    bool m_reportWhenShown = false;  // the port of the load could not be opened
    double m_scale = 1.0;
};

}  // namespace zanto
