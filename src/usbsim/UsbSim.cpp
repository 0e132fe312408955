// libzanto-usbsim.so: a stand-in for libusb-1.0 that serves simulated CH341A adapters, for
// LD_PRELOAD in front of zanto-cli or the window. It exports the libusb calls the adapter back
// end makes and nothing else. Configured from the environment:
//   ZANTO_USBSIM_CHIP      the chip in the socket ("24C256", "93C86", ...; unset or "none": empty)
//   ZANTO_USBSIM_IMAGE     a raw file with the chip's initial contents (else all 0xFF)
//   ZANTO_USBSIM_SAVE      where the contents go when the adapter is closed and at exit; "{n}"
//                          in it becomes the adapter's number, else only the first is saved
//   ZANTO_USBSIM_ADAPTERS  how many adapters are plugged in (default 1, each with its own chip)
//   ZANTO_USBSIM_FAULT     comma-separated: noack:N (the Nth address or data byte is refused),
//                          stuck (SDA and D7 held low), unplug:N (gone after N transfers),
//                          uart (the jumper in UART position), denied (no permission), busy
//                          (another program has the interface), protect (the chip refuses
//                          its data bytes), protect-ack (it acknowledges and ignores them),
//                          no-pullup (D7 reads low while the chip does not drive it)
//   ZANTO_USBSIM_DELAY_MS  real milliseconds each bulk OUT transfer takes (default 0)
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Ch341aSim.h"

struct libusb_context {
    int unused = 0;
};
// Position in World::adapters. Device pointers given to callers point into the Adapter itself, so
// they last as long as the World does.
struct libusb_device {
    std::size_t index = 0;
};
// Made by libusb_open and deleted by libusb_close. Transfers are refused until claimed is set.
struct libusb_device_handle {
    std::size_t index = 0;
    bool claimed = false;
};

namespace {

using zanto::UsbResult;
using zanto::sim::Ch341aSim;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
}

int envNumber(const char* name, int fallback) {
    const std::string v = env(name);
    if (v.empty()) return fallback;
    return std::atoi(v.c_str());
}

// Kept behind a unique_ptr, so the address of device stays the same when the adapters vector
// grows.
struct Adapter {
    Ch341aSim sim;
    libusb_device device;
    int address = 0;
};

// All simulator state, built once from the environment. Later changes to the variables have no
// effect, except for ZANTO_USBSIM_SAVE, which is read at each save.
struct World {
    World() {
        const int count = envNumber("ZANTO_USBSIM_ADAPTERS", 1);
        const std::string chip = env("ZANTO_USBSIM_CHIP");
        std::vector<std::uint8_t> image;
        // A file that can't be opened leaves image empty, and the chip then starts as all 0xFF.
        if (const std::string path = env("ZANTO_USBSIM_IMAGE"); !path.empty()) {
            std::ifstream in(path, std::ios::binary);
            image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        parseFaults(env("ZANTO_USBSIM_FAULT"));
        delayMs = envNumber("ZANTO_USBSIM_DELAY_MS", 0);
        // At most 16 adapters are made; a count of zero or less gives none.
        for (int i = 0; i < count && i < 16; ++i) {
            auto a = std::make_unique<Adapter>();
            a->sim.insert(zanto::sim::makeChip(chip));
            // The chip is null when the socket is empty, so there is no memory to fill.
            if (zanto::sim::Chip* c = a->sim.chip()) {
                std::vector<std::uint8_t>& mem = c->memory();
                // The fill comes before the copy so that a short image leaves the rest erased: 100
                // bytes loaded into a 256-byte chip leave bytes 100 to 255 at 0xFF. A longer image
                // is cut at the chip's size.
                std::fill(mem.begin(), mem.end(), std::uint8_t{0xFF});
                std::copy_n(image.begin(), std::min(image.size(), mem.size()), mem.begin());
                if (stuck) a->sim.setStuckBus(true);
                c->setProtect(protect);
                if (noAck > 0) a->sim.refuseAckOfByte(noAck);
                if (unplugAfter >= 0) a->sim.unplugAfter(unplugAfter);
            }
            a->sim.setDoPullUp(doPullUp);
            a->device.index = static_cast<std::size_t>(i);
            a->address = 5 + i;
            adapters.push_back(std::move(a));
        }
    }
    // Runs at normal process exit, when the static in world() is destroyed, so contents are kept
    // even if a handle was never closed.
    ~World() { saveAll(); }

    // Splits the text at commas and tests each piece by itself. For "stuck,noack:3" the pieces
    // start at 0 and 6, and the loop ends once at is 14, past the length of 13. Unknown words are
    // ignored, and spaces are not trimmed. Of "denied" and "busy", the later one wins.
    void parseFaults(const std::string& text) {
        std::size_t at = 0;
        while (at <= text.size() && !text.empty()) {
            std::size_t end = text.find(',', at);
            if (end == std::string::npos) end = text.size();
            const std::string f = text.substr(at, end - at);
            // Reads the digits after the prefix; without digits the result is 0, which turns noack
            // off but makes unplug take effect at once.
            const auto number = [&](const char* prefix) {
                return std::atoi(f.c_str() + std::strlen(prefix));
            };
            if (f == "stuck") stuck = true;
            if (f == "uart") uart = true;
            if (f == "protect") protect = zanto::sim::Chip::Protect::NackData;
            if (f == "protect-ack") protect = zanto::sim::Chip::Protect::AckIgnore;
            if (f == "no-pullup") doPullUp = false;
            if (f == "denied") openResult = LIBUSB_ERROR_ACCESS;
            if (f == "busy") openResult = LIBUSB_ERROR_BUSY;
            if (f.rfind("noack:", 0) == 0) noAck = number("noack:");
            if (f.rfind("unplug:", 0) == 0) unplugAfter = number("unplug:");
            at = end + 1;
        }
    }

    // Takes no lock itself: libusb_close calls it with the mutex already held, and locking again
    // would deadlock.
    void save(std::size_t i) {
        std::string path = env("ZANTO_USBSIM_SAVE");
        if (path.empty() || adapters[i]->sim.chip() == nullptr) return;
        const std::size_t mark = path.find("{n}");
        if (mark != std::string::npos) {
            // Numbers in file names start at 1, so "out{n}.bin" becomes "out2.bin" for index 1.
            // Only the first "{n}" is replaced.
            path.replace(mark, 3, std::to_string(i + 1));
        } else if (i != 0) {
            return;
        }
        const std::vector<std::uint8_t>& mem = adapters[i]->sim.chip()->memory();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(mem.data()),
                  static_cast<std::streamsize>(mem.size()));
    }
    void saveAll() {
        for (std::size_t i = 0; i < adapters.size(); ++i)
            save(i);
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<Adapter>> adapters;
    bool stuck = false;
    bool uart = false;
    bool doPullUp = true;
    zanto::sim::Chip::Protect protect = zanto::sim::Chip::Protect::Off;
    int noAck = 0;
    // Off is -1 here, not 0 as for noAck, because 0 is a usable transfer count.
    int unplugAfter = -1;
    int openResult = LIBUSB_SUCCESS;
    int delayMs = 0;
};

// Built on the first call, which C++ makes safe between threads, and destroyed at exit.
World& world() {
    static World w;
    return w;
}

// Results without a case here reach the caller as LIBUSB_ERROR_IO.
int codeOf(UsbResult r) {
    switch (r) {
        case UsbResult::Ok:
            return LIBUSB_SUCCESS;
        case UsbResult::Timeout:
            return LIBUSB_ERROR_TIMEOUT;
        case UsbResult::NoDevice:
            return LIBUSB_ERROR_NO_DEVICE;
        default:
            return LIBUSB_ERROR_IO;
    }
}

}  // namespace

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    // Builds the adapters now, so the environment is read when the program starts libusb. Each
    // context is only a token; they all share the one World.
    world();
    if (ctx != nullptr) *ctx = new libusb_context;
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx) {
    delete ctx;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
    World& w = world();
    std::lock_guard lock(w.mutex);
    // The extra slot holds the null that ends the list, as in libusb. Unplugged adapters are left
    // out, so n may be smaller than the number of adapters.
    auto** out = new libusb_device*[w.adapters.size() + 1];
    std::size_t n = 0;
    for (const auto& a : w.adapters)
        if (!a->sim.unplugged()) out[n++] = &a->device;
    out[n] = nullptr;
    *list = out;
    return static_cast<ssize_t>(n);
}

// Frees the array alone. The devices belong to the World, so the unreference flag has nothing to
// act on.
void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int) {
    delete[] list;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev,
                                             struct libusb_device_descriptor* desc) {
    std::memset(desc, 0, sizeof *desc);
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->idVendor = 0x1a86;
    // The jumper setting shows up as a different product id, and it applies to every adapter.
    desc->idProduct = world().uart ? 0x5523 : 0x5512;
    desc->bNumConfigurations = 1;
    (void)dev;
    return LIBUSB_SUCCESS;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device*) {
    return 1;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) {
    // Addresses run from 5 to 20 with the limit of 16 adapters, so the cast loses nothing.
    return static_cast<uint8_t>(world().adapters[dev->index]->address);
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** handle) {
    World& w = world();
    std::lock_guard lock(w.mutex);
    // The adapter may have gone since the caller fetched its list.
    if (w.adapters[dev->index]->sim.unplugged()) return LIBUSB_ERROR_NO_DEVICE;
    // A denied adapter fails here, while a busy one opens and fails only at the claim, which
    // exercises the caller's two error paths separately.
    if (w.openResult == LIBUSB_ERROR_ACCESS) return LIBUSB_ERROR_ACCESS;
    *handle = new libusb_device_handle{dev->index, false};
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
    if (handle == nullptr) return;
    World& w = world();
    {
        std::lock_guard lock(w.mutex);
        // Saving at each close puts the contents on disk while the program is still running;
        // reopening and closing overwrites the file.
        w.save(handle->index);
    }
    delete handle;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int) {
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interface) {
    // The simulated adapter has a single interface, number 0.
    if (interface != 0) return LIBUSB_ERROR_NOT_FOUND;
    if (world().openResult == LIBUSB_ERROR_BUSY) return LIBUSB_ERROR_BUSY;
    handle->claimed = true;
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int) {
    handle->claimed = false;
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint,
                                     unsigned char* data, int length, int* transferred,
                                     unsigned int timeout) {
    World& w = world();
    // Bit 7 of the endpoint gives the direction, and only OUT transfers (bit clear) are slowed.
    // The sleep comes before the lock so that other threads' calls aren't held up by it.
    if (w.delayMs > 0 && (endpoint & 0x80) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(w.delayMs));
    std::lock_guard lock(w.mutex);
    if (!handle->claimed) return LIBUSB_ERROR_IO;
    Ch341aSim& sim = w.adapters[handle->index]->sim;
    *transferred = 0;
    // A negative length counts as zero, since a direct cast would turn it into a huge size.
    const auto size = static_cast<std::size_t>(length < 0 ? 0 : length);
    if ((endpoint & 0x80) == 0) {
        const UsbResult r = sim.bulkOut(endpoint, data, size);
        // An OUT transfer is all or nothing: on failure the count stays 0.
        if (r == UsbResult::Ok) *transferred = length;
        return codeOf(r);
    }
    std::size_t got = 0;
    // The count is passed on whatever the result, so bytes that arrived before a failure are still
    // reported.
    const UsbResult r = sim.bulkIn(endpoint, data, size, got, static_cast<int>(timeout));
    *transferred = static_cast<int>(got);
    return codeOf(r);
}

// The names are string literals, so the caller must not free them.
const char* LIBUSB_CALL libusb_error_name(int code) {
    switch (code) {
        case LIBUSB_ERROR_ACCESS:
            return "LIBUSB_ERROR_ACCESS";
        case LIBUSB_ERROR_BUSY:
            return "LIBUSB_ERROR_BUSY";
        case LIBUSB_ERROR_NO_DEVICE:
            return "LIBUSB_ERROR_NO_DEVICE";
        case LIBUSB_ERROR_TIMEOUT:
            return "LIBUSB_ERROR_TIMEOUT";
        default:
            return "LIBUSB_ERROR_OTHER";
    }
}

}  // extern "C"
