/*
 * Drives the two-wire 24Cxx bus by setting port A's lines and reading them back, or by single bit
 * commands when the firmware has them. Bytes are built from bit primitives, and each bit leaves
 * SCL low so that the next one may change SDA. In the direct path a result is returned at once;
 * while the link sends ahead, handlers that run after the call has returned deliver it. Both paths
 * report trouble through the link's ErrFlag, which callers read once replies are in.
 */
#include "i2c/Bus24.h"

#include "app/Host.h"
#include "link/Link.h"

namespace zanto {

namespace {
constexpr std::uint8_t kBusLines = Bus24::kScl | Bus24::kSda;
}  // namespace

void Bus24::show(const char* text) {
    m_host.setPanel(1, text);
}

std::uint8_t Bus24::readA() {
    return board::readPort(m_link, &Link::Read_PortA, m_link.PortAIn);
}

void Bus24::PowerOn_24Cxx() {
    // Levels are written before directions, so a pin that turns into an output already carries its
    // intended level.
    m_link.Write_PortA(kScl | kSda);
    m_link.Write_PortB(board::kSupply);
    m_link.Write_PortC(board::kPortCHigh);
    m_link.Dir_PortA(kDirAPowered);
    m_link.Dir_PortB(kDirBPowered);
    m_link.Dir_PortC(board::kDirCPowered);
    // The power checks only report: a later start or acknowledge sets ErrFlag if the bus is dead.
    checkPower(kScl | kSda, board::kSupply);
}

void Bus24::PowerOff_24Cxx() {
    m_link.Write_PortA(0x00);
    m_link.Write_PortB(0x00);
    m_link.Write_PortC(board::kPortCHigh);
    m_link.Dir_PortA(board::kAllInputs);
    m_link.Dir_PortB(board::kAllInputs);
    m_link.Dir_PortC(board::kDirCIdle);
    checkPower(0x00, 0x00);
    // The transfer's outcome is read from ErrFlag right after: every reply is in by then, and
    // nothing came that no command asked for.
    m_link.settle();
}

void Bus24::checkPower(std::uint8_t wantA, std::uint8_t wantB) {
    // Each entry holds port, mask, wanted level and text. Port C is wanted the same with power on
    // or off, and power-off failures show these texts too.
    const board::PortCheck checks[] = {
        {'a', kBusLines, wantA, "24Cxx Power on PortA error"},
        {'b', kPortBChecked, wantB, "24Cxx Power on PortB error"},
        {'c', kPortCChecked, board::kPortCHigh, "24Cxx Power on PortC error"},
    };
    board::checkPorts(m_link, m_host, checks);
}

// Raising both lines first lets this serve as a repeated start in mid-transfer as well. The last
// step leaves SCL low for the first bit.
void Bus24::StartBit_24Cxx() {
    // SDA falls while SCL is high.
    const BusStep steps[] = {{kScl | kSda, "24Cxx StartBit PortA error1"},
                             {kScl, "24Cxx StartBit PortA error2"},
                             {0x00, "24Cxx StartBit PortA error3"}};
    busSteps(steps);
}

void Bus24::StopBit_24Cxx() {
    // SDA rises while SCL is high.
    const BusStep steps[] = {{kScl, "24Cxx StopBit PortA error1"},
                             {kScl | kSda, "24Cxx StopBit PortA error2"}};
    busSteps(steps);
}

void Bus24::busSteps(std::span<const BusStep> steps) {
    if (m_link.sendingAhead()) {
        if (m_link.LostReplies > 0) {
            m_link.ErrFlag = 1;
            return;
        }
        // Shared by the handlers of one condition, which outlive this call; it keeps later
        // mismatches from replacing the first text.
        const auto failed = std::make_shared<bool>(false);
        for (const BusStep& step : steps) {
            m_link.Write_PortA(step.lines);
            checkAhead(step.lines, step.text, failed);
        }
        return;
    }
    for (const BusStep& step : steps) {
        m_link.Write_PortA(step.lines);
        // Only the bus lines count: with 0x02 wanted, pins reading 0x07 mask to 0x06 and fail,
        // since SDA stayed high.
        if ((readA() & kBusLines) != step.lines || m_link.ErrFlag != 0) {
            show(step.text);
            m_link.ErrFlag = 1;
            return;
        }
    }
}

void Bus24::Bit1_24Cxx() {
    if (m_link.busCommands()) {
        m_link.Send_Bit1();
        return;
    }
    // SDA settles before SCL rises and holds until it has fallen; a change while SCL is high would
    // be a start or stop condition.
    m_link.Write_PortA(kSda);
    m_link.Write_PortA(kScl | kSda);
    m_link.Write_PortA(kSda);
}

void Bus24::Bit0_24Cxx() {
    if (m_link.busCommands()) {
        m_link.Send_Bit0();
        return;
    }
    m_link.Write_PortA(0x00);
    m_link.Write_PortA(kScl);
    m_link.Write_PortA(0x00);
}

// Returns with SCL still high and SDA an input, so each call needs endClockIn after it.
void Bus24::clockInPortLevel() {
    m_link.Write_PortA(kSda);
    m_link.Dir_PortA(kDirAClockIn);  // only SCL stays an output
    m_link.Write_PortA(kScl);
    readA();
}

void Bus24::endClockIn() {
    // SCL falls before SDA is driven again; the other order would pull SDA low under a high SCL,
    // which is a start condition.
    m_link.Write_PortA(0x00);
    m_link.Dir_PortA(kDirABus);
}

bool Bus24::ACK_24Cxx() {
    if (ackLevel() == 0) return true;
    if (!m_link.busCommands()) show("24Cxx ACK error");
    m_link.ErrFlag = 1;
    return false;
}

int Bus24::ackLevel() {
    if (m_link.busCommands()) {
        // A lost reply reads as 0: the link failure is ErrFlag, not a missing acknowledge.
        if (m_link.LostReplies > 0) {
            m_link.ErrFlag = 1;
            return 0;
        }
        return m_link.Get_Bit();
    }
    clockInPortLevel();
    if (m_link.ErrFlag != 0) {
        show("24Cxx ACK PortA error2");
        m_link.ErrFlag = 1;
    }
    // After a failed read this still yields a level, so ErrFlag has to be consulted before
    // trusting it.
    const int level = (m_link.PortAIn & kSda) != 0 ? 1 : 0;
    endClockIn();
    return level;
}

int Bus24::DATA_24Cxx() {
    if (m_link.busCommands()) return ackLevel();
    clockInPortLevel();
    if (m_link.ErrFlag != 0) show("24Cxx DATA PortA error2");
    int bit = (m_link.PortAIn & kSda) != 0 ? 1 : 0;
    endClockIn();
    return bit;
}

// 0xA0, for example, goes out as 1, 0, 1 and then five zeros.
void Bus24::sendBits(std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        if ((byte >> bit) & 1)
            Bit1_24Cxx();
        else
            Bit0_24Cxx();
    }
}

std::uint8_t Bus24::receiveBits() {
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (DATA_24Cxx() == 1) byte = static_cast<std::uint8_t>(byte | (1u << bit));
    }
    return byte;
}

void Bus24::checkAhead(std::uint8_t want, const char* text, const std::shared_ptr<bool>& failed) {
    m_link.readPort('a', [this, want, text, failed](std::uint8_t pins) {
        if ((pins & kBusLines) == want || *failed) return;
        *failed = true;
        show(text);
        m_link.ErrFlag = 1;
    });
}

void Bus24::clockInAhead(std::function<void(std::uint8_t)> onPins) {
    m_link.Write_PortA(kSda);
    m_link.Dir_PortA(kDirAClockIn);
    m_link.Write_PortA(kScl);
    // Queued ahead of the caller's endClockIn, so the pins are sampled while SCL is high.
    m_link.readPort('a', std::move(onPins));
}

std::uint64_t Bus24::ackLevelAhead(std::function<void(int)> onLevel) {
    if (m_link.LostReplies > 0) {
        m_link.ErrFlag = 1;
        // With replies already lost the handler runs at once, inside this call, and ticket 0
        // stands for no reply.
        onLevel(0);
        return 0;
    }
    if (m_link.busCommands()) {
        m_link.Get_Bit(std::move(onLevel));
        return m_link.lastTicket();
    }
    clockInAhead([h = std::move(onLevel)](std::uint8_t pins) { h((pins & kSda) != 0 ? 1 : 0); });
    // Taken before endClockIn sends more commands, so that it names the reply carrying the level.
    const std::uint64_t ticket = m_link.lastTicket();
    endClockIn();
    return ticket;
}

void Bus24::receiveBitsAhead(std::function<void(std::uint8_t)> onByte) {
    // The eight handlers fill this one byte between them. Bit 0 is asked for last and its handler
    // passes the byte on, which relies on replies being handled in the order sent.
    const auto byte = std::make_shared<std::uint8_t>(0);
    for (int bit = 7; bit >= 0; --bit) {
        const auto take = [byte, bit, onByte](int level) {
            if (level == 1) *byte = static_cast<std::uint8_t>(*byte | (1u << bit));
            if (bit == 0) onByte(*byte);
        };
        if (m_link.busCommands()) {
            m_link.Get_Bit(take);
        } else {
            clockInAhead([take](std::uint8_t pins) { take((pins & kSda) != 0 ? 1 : 0); });
            endClockIn();
        }
    }
}

}  // namespace zanto
