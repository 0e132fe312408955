#pragma once

// Bus masters for the board tests: they send the board the same port commands and bus-step
// commands a PC would, one command per feed, and collect the replies.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Raw.h"
#include "sim/Board.h"

namespace zanto::sim::test {

class Wire {
public:
    explicit Wire(Board& b) : board(b) {}

    void send(std::vector<std::uint8_t> bytes) { board.feed(bytes); }
    void portWrite(char port, std::uint8_t v) {
        if (direct) return board.writeLatch(id(port), v);
        send({'m', 'w', static_cast<std::uint8_t>(port), v});
    }
    void portDir(char port, std::uint8_t v) {
        if (direct) return board.writeDir(id(port), v);
        send({'m', 't', static_cast<std::uint8_t>(port), v});
    }
    std::uint8_t portRead(char port) {
        if (direct) return board.readPins(id(port));
        board.takeOutput();
        send({'m', 'r', static_cast<std::uint8_t>(port)});
        return one();
    }
    static PortId id(char port) { return static_cast<PortId>(port - 'a'); }
    // The single reply byte of the last command.
    std::uint8_t one() {
        auto out = board.takeOutput();
        if (out.empty()) throw std::runtime_error("no reply");
        return out.front();
    }

    Board& board;
    // Port commands go straight to the pins, without serial bytes and so without line time.
    bool direct = false;
};

// 24Cxx master; `busSteps` uses the firmware 5.0 bus-step commands for bits and bytes.
class I2cMaster : public Wire {
public:
    I2cMaster(Board& b, bool busSteps) : Wire(b), fast(busSteps) {}

    void powerOn() {
        portWrite('a', 0x06);
        portWrite('b', 0x40);
        portWrite('c', 0x80);
        portDir('a', 0xF8);
        portDir('b', 0xA3);
        portDir('c', 0x77);
    }
    void powerOff() {
        portWrite('a', 0x00);
        portWrite('b', 0x00);
        portWrite('c', 0x80);
        portDir('a', 0xFF);
        portDir('b', 0xFF);
        portDir('c', 0x7F);
    }
    void start() {
        portWrite('a', 0x06);
        portWrite('a', 0x02);
        portWrite('a', 0x00);
    }
    void stop() {
        portWrite('a', 0x02);
        portWrite('a', 0x06);
    }
    void bit(bool one) {
        if (fast) {
            send({static_cast<std::uint8_t>(one ? '1' : '2')});
            return;
        }
        const std::uint8_t sda = one ? 0x04 : 0x00;
        portWrite('a', sda);
        portWrite('a', sda | 0x02);
        portWrite('a', sda);
    }
    // One clock with SDA released: the slave's acknowledge (0 = acknowledged) or a data bit.
    int readBit() {
        if (fast) {
            board.takeOutput();
            send({'3'});
            return one() == 1 ? 1 : 0;
        }
        portWrite('a', 0x04);
        portDir('a', 0xFD);
        portWrite('a', 0x02);
        const std::uint8_t a = portRead('a');
        portWrite('a', 0x00);
        portDir('a', 0xF9);
        return (a >> 2) & 1;
    }
    // Sends a byte MSB first; true when the slave acknowledged it.
    bool sendByte(std::uint8_t v) {
        if (fast) {
            board.takeOutput();
            send({'9', v});
            one();
        } else {
            for (int i = 7; i >= 0; --i)
                bit((v >> i) & 1);
        }
        return readBit() == 0;
    }
    // Reads a byte, then acknowledges it (more to come) or not (last byte).
    std::uint8_t readByte(bool ack) {
        std::uint8_t v = 0;
        if (fast) {
            board.takeOutput();
            send({'7'});
            v = one();
        } else {
            for (int i = 0; i < 8; ++i)
                v = static_cast<std::uint8_t>((v << 1) | readBit());
        }
        bit(!ack);
        return v;
    }

    bool fast;
};

// 93Cxx master (x8); `busSteps` sends fields with "0" and reads bytes with "8".
class MwMaster : public Wire {
public:
    MwMaster(Board& b, bool busSteps) : Wire(b), fast(busSteps) {}

    void powerOn() {
        portWrite('a', 0x00);
        portWrite('b', 0x40);
        portWrite('c', 0x80);
        portDir('a', 0xF9);
        portDir('b', 0xA7);
        portDir('c', 0x77);
    }
    void powerOff() {
        portWrite('a', 0x00);
        portWrite('b', 0x00);
        portWrite('c', 0x80);
        portDir('a', 0xFF);
        portDir('b', 0xFF);
        portDir('c', 0x7F);
    }
    void csOn() { portWrite('c', 0x88); }
    void csOff() { portWrite('c', 0x80); }
    void bit(bool one) {
        const std::uint8_t di = one ? 0x08 : 0x00;
        portWrite('b', 0x40 | di);
        portWrite('b', 0x50 | di);
        portWrite('b', 0x40 | di);
    }
    // Sends the low n bits of v, most significant first.
    void field(int n, unsigned v) {
        if (fast) {
            board.takeOutput();
            send({'0', static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v)});
            one();
            return;
        }
        for (int i = n - 1; i >= 0; --i)
            bit((v >> i) & 1);
    }
    int readBit() {
        portWrite('b', 0x50);
        const std::uint8_t b = portRead('b');
        portWrite('b', 0x40);
        return (b >> 2) & 1;
    }
    std::uint8_t readByte() {
        if (fast) {
            board.takeOutput();
            send({'8'});
            return one();
        }
        std::uint8_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = static_cast<std::uint8_t>((v << 1) | readBit());
        return v;
    }
    // DO level with SK low (ready/busy status).
    int doLevel() { return (portRead('b') >> 2) & 1; }

    bool fast;
};

}  // namespace zanto::sim::test
