/*
 * Lists the attached USB devices, opens one by bus number and address, and moves bytes over its
 * bulk endpoints, folding libusb's codes into UsbResult. Listing and opening both go through
 * context(), which starts libusb on first use. An opened device owns its handle and its claimed
 * interface and gives both up when destroyed. It holds no link back to the bus, so it must be
 * destroyed before the LibUsbBus whose context it was opened in.
 */
#include "usb/LibUsbBus.h"

#include <libusb-1.0/libusb.h>

namespace zanto {

namespace {

// Codes without a case of their own, such as LIBUSB_ERROR_PIPE, come out as Other, so callers
// can't tell them apart.
UsbResult resultOf(int code) {
    switch (code) {
        case LIBUSB_SUCCESS:
            return UsbResult::Ok;
        case LIBUSB_ERROR_TIMEOUT:
            return UsbResult::Timeout;
        case LIBUSB_ERROR_NO_DEVICE:
            return UsbResult::NoDevice;
        case LIBUSB_ERROR_ACCESS:
            return UsbResult::Access;
        case LIBUSB_ERROR_BUSY:
            return UsbResult::Busy;
        case LIBUSB_ERROR_NOT_FOUND:
            return UsbResult::NotFound;
        default:
            return UsbResult::Other;
    }
}

class LibUsbDevice final : public UsbDevice {
public:
    // Takes over a handle whose interface is already claimed; the destructor releases and closes
    // without checking either.
    LibUsbDevice(libusb_device_handle* handle, int interface)
        : m_handle(handle), m_interface(interface) {}
    ~LibUsbDevice() override {
        // Releasing gives the interface back to a kernel driver that was detached.
        libusb_release_interface(m_handle, m_interface);
        libusb_close(m_handle);
    }
    LibUsbDevice(const LibUsbDevice&) = delete;
    LibUsbDevice& operator=(const LibUsbDevice&) = delete;

    UsbResult bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size,
                      int timeoutMs) override {
        int sent = 0;
        const int r = libusb_bulk_transfer(m_handle, endpoint, const_cast<std::uint8_t*>(data),
                                           static_cast<int>(size), &sent, timeoutMs);
        // libusb can report success for a short write. If 32 bytes are asked for and 20 go out,
        // the caller gets Timeout, so Ok means that the whole buffer was sent.
        if (r == LIBUSB_SUCCESS && static_cast<std::size_t>(sent) != size)
            return UsbResult::Timeout;
        return resultOf(r);
    }

    UsbResult bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                     std::size_t& received, int timeoutMs) override {
        int got = 0;
        const int r =
            libusb_bulk_transfer(m_handle, endpoint, data, static_cast<int>(size), &got, timeoutMs);
        // Filled in on failure too, since a transfer that times out may already have delivered
        // part of its data.
        received = got > 0 ? static_cast<std::size_t>(got) : 0;
        return resultOf(r);
    }

private:
    libusb_device_handle* m_handle;
    int m_interface;
};

}  // namespace

LibUsbBus::LibUsbBus() = default;

libusb_context* LibUsbBus::context() {
    // Made at the first look, not at start-up: a window used with the board never starts libusb.
    if (m_context == nullptr && libusb_init(&m_context) != LIBUSB_SUCCESS) m_context = nullptr;
    return m_context;
}

LibUsbBus::~LibUsbBus() {
    // A null argument would mean libusb's default context, which this object never started.
    if (m_context != nullptr) libusb_exit(m_context);
}

std::vector<UsbDeviceId> LibUsbBus::devices() {
    std::vector<UsbDeviceId> ids;
    if (context() == nullptr) return ids;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_context, &list);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != LIBUSB_SUCCESS) continue;
        ids.push_back({libusb_get_bus_number(list[i]), libusb_get_device_address(list[i]),
                       d.idVendor, d.idProduct});
    }
    // A negative n is an error code and leaves no list to free. The 1 also drops the list's
    // reference to each device.
    if (n >= 0) libusb_free_device_list(list, 1);
    return ids;
}

std::unique_ptr<UsbDevice> LibUsbBus::open(const UsbDeviceId& id, int interface, UsbResult& result,
                                           std::string& text) {
    result = UsbResult::NotFound;
    text.clear();
    if (context() == nullptr) {
        result = UsbResult::Other;
        text = "libusb_init";
        return nullptr;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_context, &list);
    libusb_device_handle* handle = nullptr;
    // Stays in force when no device matches or the listing itself fails, so both end as NotFound.
    int code = LIBUSB_ERROR_NOT_FOUND;
    for (ssize_t i = 0; i < n; ++i) {
        if (libusb_get_bus_number(list[i]) == id.bus &&
            libusb_get_device_address(list[i]) == id.address) {
            code = libusb_open(list[i], &handle);
            break;
        }
    }
    // Safe before the handle is used, because an open handle keeps its own reference to its
    // device.
    if (n >= 0) libusb_free_device_list(list, 1);
    if (code == LIBUSB_SUCCESS) {
        // A kernel driver holding the interface is detached while we have it (where the
        // platform can; elsewhere the claim says busy).
        libusb_set_auto_detach_kernel_driver(handle, 1);
        code = libusb_claim_interface(handle, interface);
        if (code != LIBUSB_SUCCESS) {
            libusb_close(handle);
            // The null handle sends a failed claim down the same error return as a failed open.
            handle = nullptr;
        }
    }
    result = resultOf(code);
    if (handle == nullptr) {
        text = libusb_error_name(code);
        return nullptr;
    }
    return std::make_unique<LibUsbDevice>(handle, interface);
}

}  // namespace zanto
