#include "serial/RealSerialPort.h"

#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSerialPort>
#include <QThread>

#include "serial/ComPortPath.h"

namespace zanto {

namespace {

const char* const kPortGone = "the port was closed or removed (board ended or adapter unplugged)";

// Name of the group owning `path` when joining it would grant access, so a permission message
// can name the remedy; empty when the group is root's or may not read and write the device.
std::string owningGroup(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (st.st_gid == 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return {};
    struct group* g = ::getgrgid(st.st_gid);
    return g != nullptr && g->gr_name != nullptr ? std::string(g->gr_name) : std::string();
}

}  // namespace

RealSerialPort::RealSerialPort(const SettingsStore& settings)
    : m_settings(settings), m_port(std::make_unique<QSerialPort>()) {}

RealSerialPort::~RealSerialPort() = default;

void RealSerialPort::setPortNumber(int n) {
    m_number = n;
}

bool RealSerialPort::open() {
    if (m_port->isOpen()) return true;
    m_error = PortError::None;
    m_errorText.clear();
    m_group.clear();
    m_device = resolveComPort(m_number, m_settings);

    m_port->setPortName(QString::fromStdString(m_device));
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const std::string text = m_device + ": " + m_port->errorString().toStdString();
        switch (m_port->error()) {
            case QSerialPort::DeviceNotFoundError:
                fail(PortError::NotFound, text);
                break;
            case QSerialPort::PermissionError:
                // Qt reports a port held by another program the same way as missing rights; only
                // the latter is cured by group membership.
                if (::access(m_device.c_str(), R_OK | W_OK) == 0) {
                    fail(PortError::Other, m_device + ": in use by another program");
                } else {
                    fail(PortError::Permission, text);
                    m_group = owningGroup(m_device);
                }
                break;
            default:
                fail(PortError::Other, text);
                break;
        }
        m_port->clearError();
        return false;
    }
    applyLines();
    return true;
}

void RealSerialPort::close() {
    if (m_port->isOpen()) m_port->close();
    m_port->clearError();
}

bool RealSerialPort::isOpen() const {
    return m_port->isOpen();
}

void RealSerialPort::setDtr(bool on) {
    m_dtr = on;
    if (m_port->isOpen()) applyLines();
}

void RealSerialPort::setRts(bool on) {
    m_rts = on;
    if (m_port->isOpen()) applyLines();
}

void RealSerialPort::applyLines() {
    m_port->setDataTerminalReady(m_dtr);
    m_port->setRequestToSend(m_rts);
    // A pseudo terminal has no modem lines; the port works all the same.
    if (m_port->error() == QSerialPort::UnsupportedOperationError) m_port->clearError();
    checkError();
}

void RealSerialPort::discardInput() {
    if (!m_port->isOpen()) return;
    // Fetch what the driver holds first so nothing already received survives the clear.
    bytesWaiting();
    if (!m_port->isOpen()) return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
    checkError();
}

void RealSerialPort::write(const std::vector<std::uint8_t>& bytes) {
    if (!m_port->isOpen() || bytes.empty()) return;
    m_port->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // No event loop is needed to get the bytes out: push them to the driver now.
    m_port->flush();
    if (m_port->isOpen() && m_port->bytesToWrite() > 0) m_port->waitForBytesWritten(100);
    checkError();
}

std::size_t RealSerialPort::bytesWaiting() {
    if (!m_port->isOpen()) return 0;
    // Only when the driver has something (or the line hung up) is the port asked to fetch it:
    // a zero-time wait that finds nothing costs the port an error report and its signals.
    pollfd p{static_cast<int>(m_port->handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        m_port->waitForReadyRead(0);
        checkError();
    }
    return m_port->isOpen() ? static_cast<std::size_t>(m_port->bytesAvailable()) : 0;
}

std::vector<std::uint8_t> RealSerialPort::readAll() {
    if (bytesWaiting() == 0) return {};
    QByteArray data = m_port->readAll();
    checkError();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool RealSerialPort::waitForBytes(int timeoutMs) {
    if (bytesWaiting() > 0) return true;
    if (!m_port->isOpen()) {
        // Nothing can arrive on a closed (or vanished) port; still take the time a look would.
        QThread::msleep(static_cast<unsigned long>(timeoutMs));
        return false;
    }
    m_port->waitForReadyRead(timeoutMs);
    checkError();
    return m_port->isOpen() && m_port->bytesAvailable() > 0;
}

void RealSerialPort::fail(PortError error, const std::string& text) {
    m_error = error;
    m_errorText = text;
}

void RealSerialPort::checkError() {
    const QSerialPort::SerialPortError e = m_port->error();
    switch (e) {
        case QSerialPort::NoError:
            return;
        case QSerialPort::TimeoutError:
        case QSerialPort::UnsupportedOperationError:
            // A wait that ran out, or modem lines a pty lacks: nothing wrong with the port.
            m_port->clearError();
            return;
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
            // The device went away (USB adapter unplugged, simulator ended). Further I/O on it
            // would only fail again, and a hung-up descriptor polls ready at once.
            // The OS text is about whatever call noticed it first ("Inappropriate ioctl for
            // device" from a hung-up pty), which tells the user nothing.
            fail(PortError::Resource, m_device + ": " + kPortGone);
            m_port->clearError();
            m_port->close();
            return;
        default:
            fail(PortError::Other, m_device + ": " + m_port->errorString().toStdString());
            m_port->clearError();
            return;
    }
}

}  // namespace zanto
