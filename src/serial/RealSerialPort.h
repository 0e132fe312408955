#pragma once

#include <memory>
#include <string>

#include "link/SerialPort.h"

class QSerialPort;

namespace zanto {

class SettingsStore;

// The programmer's serial line on a real (or pseudo) terminal device through QSerialPort:
// 9600 bit/s, 8N1, no flow control. COM numbers resolve through resolveComPort at each open.
class RealSerialPort final : public SerialPort {
public:
    explicit RealSerialPort(const SettingsStore& settings);
    ~RealSerialPort() override;
    RealSerialPort(const RealSerialPort&) = delete;
    RealSerialPort& operator=(const RealSerialPort&) = delete;

    void setPortNumber(int n) override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    void setDtr(bool on) override;
    void setRts(bool on) override;

    void discardInput() override;
    void write(const std::vector<std::uint8_t>& bytes) override;
    std::size_t bytesWaiting() override;
    std::vector<std::uint8_t> readAll() override;
    bool waitForBytes(int timeoutMs) override;

    PortError lastError() const override { return m_error; }
    std::string errorText() const override { return m_errorText; }
    std::string deviceName() const override { return m_device; }
    std::string accessGroup() const override { return m_group; }

    int portNumber() const { return m_number; }

private:
    void applyLines();
    // Looks at the port's error after an operation; a vanished device closes the port.
    void checkError();
    void fail(PortError error, const std::string& text);

    const SettingsStore& m_settings;
    std::unique_ptr<QSerialPort> m_port;
    int m_number = 1;
    bool m_dtr = false;
    bool m_rts = false;
    PortError m_error = PortError::None;
    std::string m_errorText;
    std::string m_device;
    std::string m_group;
};

}  // namespace zanto
