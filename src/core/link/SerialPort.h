#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zanto {

// Why an open (or a later operation) of the port failed, so the user can be told the remedy.
enum class PortError {
    None,
    NotFound,    // no such device
    Permission,  // exists, but the user may not open it (or another program holds it)
    Resource,    // the device vanished while open (USB adapter unplugged)
    Other,
};

// A byte pipe to the programmer board: 9600 bit/s, 8N1, no flow control. The real port lives in
// serial/, the simulated board's in-process port in sim/, scripted fakes in tests.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // COM port number 1..20; the implementation maps it to a device.
    virtual void setPortNumber(int n) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Modem lines; applied at once when open, else at the next open.
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;

    virtual void discardInput() = 0;
    virtual void write(const std::vector<std::uint8_t>& bytes) = 0;
    virtual std::size_t bytesWaiting() = 0;
    virtual std::vector<std::uint8_t> readAll() = 0;
    // Blocks up to timeoutMs for at least one byte to be waiting; true when one is.
    virtual bool waitForBytes(int timeoutMs) = 0;

    virtual PortError lastError() const = 0;
    // OS text of the last failure, and what the port number resolved to (for messages).
    virtual std::string errorText() const = 0;
    virtual std::string deviceName() const = 0;
    // The group whose members may open the device, when known (named in the permission message).
    virtual std::string accessGroup() const { return {}; }
};

}  // namespace zanto
