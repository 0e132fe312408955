// The CH341A back end (both families' block and byte transfers) against the simulated adapter,
// with the adapter's bulk IN answers cut short, lengthened, flipped, delayed into time-outs or
// failing as the input decides. Whatever the adapter does:
//  - every command ends with the adapter let go, within a bounded time on the adapter's clock;
//  - without a disturbance a block read succeeds and leaves exactly the chip's bytes;
//  - a failed block read never grows or shrinks the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "support/AdapterRig.h"
#include "support/Images.h"

namespace zanto::fuzz {
namespace {

// The simulated adapter's device with its answers disturbed.
class DisturbedDevice final : public UsbDevice {
public:
    // The input, the adapter and the flag are held by reference and belong to the caller, so they
    // must outlive this device. Its decisions come from the same byte sequence as the choice of
    // commands.
    DisturbedDevice(sim::Ch341aSim& adapter, FuzzInput& in, bool& disturbed)
        : m_inner(adapter), m_adapter(adapter), m_in(in), m_disturbed(disturbed) {}

    UsbResult bulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t size,
                      int timeoutMs) override {
        // A decision byte of 0, 64, 128 or 192 turns the transfer into a time-out: the adapter
        // never sees the data, yet its clock moves on by the whole timeoutMs.
        if (m_in.pick(64) == 0) return disturb(UsbResult::Timeout, timeoutMs);
        return m_inner.bulkOut(endpoint, data, size, timeoutMs);
    }
    UsbResult bulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                     std::size_t& received, int timeoutMs) override {
        // The adapter answers first and the answer is spoilt afterwards, so its own state has
        // moved on even when the caller gets an error or fewer bytes.
        const UsbResult r = m_inner.bulkIn(endpoint, data, size, received, timeoutMs);
        // Values 1 to 5 disturb the answer; 0 and 6 to 15 pass it on as it came.
        switch (m_in.pick(16)) {
            case 1:  // a byte flipped
                if (received > 0) {
                    m_disturbed = true;
                    // The | 1 keeps the mask from being zero, so the byte really changes whenever
                    // the flag says so.
                    data[m_in.pick(static_cast<unsigned>(received))] ^= m_in.next() | 1;
                }
                return r;
            case 2:  // cut short
                // At least two bytes are needed, so that one can stay and one can go: with 4
                // received, 1 + pick(3) leaves 1 to 3.
                if (received > 1) {
                    m_disturbed = true;
                    received = 1 + m_in.pick(static_cast<unsigned>(received - 1));
                }
                return r;
            case 3:  // a byte too many
                // The extra byte is added only while the caller's buffer has room for it, since
                // received is also the index written.
                if (received < size) {
                    m_disturbed = true;
                    data[received++] = m_in.next();
                }
                return r;
            case 4:
                // The bytes already fetched are withheld along with the error, and the zero
                // time-out leaves the clock where it is.
                received = 0;
                return disturb(UsbResult::NoDevice, 0);
            case 5:
                received = 0;
                return disturb(UsbResult::Other, 0);
            default:
                return r;
        }
    }

private:
    // Sets the flag that suspends the strict read checks and charges the wait to the adapter's
    // clock in seconds, so that repeated time-outs count towards the limit for a command.
    UsbResult disturb(UsbResult r, int timeoutMs) {
        m_disturbed = true;
        m_adapter.advance(timeoutMs / 1000.0);
        return r;
    }

    sim::Ch341aSimDevice m_inner;
    sim::Ch341aSim& m_adapter;
    FuzzInput& m_in;
    bool& m_disturbed;
};

// Puts the disturbance under the port: what it opens is a DisturbedDevice, while the list of
// devices comes unchanged from the inner bus.
class DisturbedBus final : public UsbBus {
public:
    DisturbedBus(sim::Ch341aSimBus& inner, sim::Ch341aSim& adapter, FuzzInput& in, bool& disturbed)
        : m_inner(inner), m_adapter(adapter), m_in(in), m_disturbed(disturbed) {}
    std::vector<UsbDeviceId> devices() override { return m_inner.devices(); }
    std::unique_ptr<UsbDevice> open(const UsbDeviceId& id, int interface, UsbResult& result,
                                    std::string& text) override {
        // The inner bus decides whether the open succeeds and fills in result and text. The device
        // it returns is a temporary that ends with this condition; the wrapper handed out builds
        // its own on the same adapter.
        if (!m_inner.open(id, interface, result, text)) return nullptr;
        return std::make_unique<DisturbedDevice>(m_adapter, m_in, m_disturbed);
    }

private:
    sim::Ch341aSimBus& m_inner;
    sim::Ch341aSim& m_adapter;
    FuzzInput& m_in;
    bool& m_disturbed;
};

// Aborting is what makes the fuzzer record the input as a finding.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "ch341a_replies_fuzz: %s\n", what);
    std::abort();
}

// The pick(5) in the entry point must match the number of names here.
const char* const kParts[] = {"24C02", "24C16", "24C64", "93C46", "93C56"};

}  // namespace
}  // namespace zanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanto;
    fuzz::FuzzInput in(data, size);
    const char* part = fuzz::kParts[in.pick(5)];
    test::AdapterRig rig(part);
    bool disturbed = false;
    fuzz::DisturbedBus bus(rig.bus, rig.adapter, in, disturbed);
    Ch341aPort port(bus, rig.link);
    Ch341a24 i2c(port, rig.state, rig.host, rig.settings);
    Ch341a93 microwire(port, rig.state, rig.host, rig.settings);
    rig.commands.setAccess(&i2c, &microwire);
    rig.memory() = test::randomBytes(rig.memory().size(), in.next());
    // Up to three commands share one rig, so a later one starts from whatever chip, buffer and
    // port state a disturbed one left behind.
    for (int round = 0; round < 3 && !in.empty(); ++round) {
        // Cleared for each command, so a read is judged only by the disturbances of its own
        // transfers.
        disturbed = false;
        const double start = rig.clock.now();
        const std::size_t bufferSize = rig.state.DataBuf.size();
        switch (in.pick(5)) {
            case 0:
                rig.commands.blockRead();
                fuzz::check(rig.state.DataBuf.size() == bufferSize, "the read resized the buffer");
                if (!disturbed) {
                    if (rig.link.ErrFlag != 0)
                        std::fprintf(stderr, "%s: %s\n", part, rig.panel(1).c_str());
                    fuzz::check(rig.link.ErrFlag == 0, "an undisturbed read failed");
                    fuzz::check(rig.state.DataBuf == rig.memory(), "an undisturbed read differs");
                }
                break;
            case 1:
                // New buffer content of the same size, so the write has something other than the
                // last read to put into the chip.
                rig.state.DataBuf = test::randomBytes(bufferSize, in.next());
                rig.commands.setVerifyAfterWrite(in.pick(2) == 0);
                rig.commands.blockWrite();
                break;
            case 2:
                rig.commands.blankCheck();
                break;
            case 3:
                rig.host.selectAddress(
                    static_cast<int>(in.pick(static_cast<unsigned>(bufferSize))));
                rig.commands.byteRead();
                break;
            default:
                rig.host.selectAddress(
                    static_cast<int>(in.pick(static_cast<unsigned>(bufferSize))));
                rig.commands.byteWrite();
                break;
        }
        // Both checks follow every command, failed ones included. The 120 seconds are on the
        // simulated clock, not the time the fuzzer itself takes.
        fuzz::check(!port.isOpen(), "the adapter was kept open");
        fuzz::check(rig.clock.now() - start < 120.0, "a command took too long");
    }
    return 0;
}
