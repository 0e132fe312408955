#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zanto::sim {

// Resolved levels of the socket's signal lines, as the chip sees them; one bit per line.
struct Lines {
    static constexpr std::uint8_t kScl = 0x01;
    static constexpr std::uint8_t kSda = 0x02;
    static constexpr std::uint8_t kDi = 0x04;
    static constexpr std::uint8_t kSk = 0x08;
    static constexpr std::uint8_t kCs = 0x10;

    std::uint8_t bits = 0;

    bool scl() const { return bits & kScl; }
    bool sda() const { return bits & kSda; }
    bool di() const { return bits & kDi; }
    bool sk() const { return bits & kSk; }
    bool cs() const { return bits & kCs; }
    bool operator==(const Lines&) const = default;
};

// An EEPROM in the board's socket, driven only by line changes and the board's clock.
class Chip {
public:
    explicit Chip(std::string name, std::size_t bytes);
    virtual ~Chip() = default;

    const std::string& name() const { return m_name; }
    std::size_t size() const { return m_mem.size(); }
    std::vector<std::uint8_t>& memory() { return m_mem; }
    const std::vector<std::uint8_t>& memory() const { return m_mem; }

    // Supply comes up with the lines at these levels (no edges are seen), or goes away.
    virtual void powerUp(Lines lines, double now) = 0;
    virtual void powerDown() = 0;
    // Called after every change of one line while powered.
    virtual void update(Lines lines, double now) = 0;
    // Lets time-driven state (the end of a write cycle) catch up with the clock.
    virtual void tick(double now) = 0;

    // Open-drain SDA output.
    bool pullsSdaLow() const { return m_sdaLow; }
    // DO output: -1 high impedance, else the level driven.
    virtual int drivesDo() const { return -1; }
    // True while a self-timed write cycle runs.
    virtual bool busy() const = 0;

    // How a write-protected chip behaves. A 24Cxx either refuses the data bytes (no acknowledge,
    // nothing written) or acknowledges every byte and ignores the page without a write cycle;
    // a 93Cxx ignores every programming instruction either way.
    enum class Protect { Off, NackData, AckIgnore };
    void setWriteProtect(bool on) { m_protect = on ? Protect::NackData : Protect::Off; }
    void setProtect(Protect mode) { m_protect = mode; }
    bool writeProtect() const { return m_protect != Protect::Off; }
    Protect protect() const { return m_protect; }
    // Stretches or shortens every write cycle time (1.0 = datasheet values; 0 = no busy time at
    // all, the data taking at once as in FRAM parts).
    void setWriteTimeScale(double factor) { m_timeScale = factor; }
    double writeTimeScale() const { return m_timeScale; }

    // Fault: the next `times` write cycles that would program `address` leave the memory as it
    // was, although the chip acknowledges and runs its cycle (a weak cell, a page that drops).
    void dropWritesAt(std::uint32_t address, int times) {
        m_dropAddress = address;
        m_dropTimes = times;
    }

protected:
    // True (and one use spent) when a write cycle covering first..last is to be dropped.
    bool dropsWrite(std::uint32_t first, std::uint32_t last) {
        if (m_dropTimes <= 0 || m_dropAddress < first || m_dropAddress > last) return false;
        --m_dropTimes;
        return true;
    }

    // A write cycle's bytes go into memory as it starts; a power-off before it ends puts back
    // what was there, as a cut cycle leaves its cells unprogrammed.
    void noteOld(std::uint32_t address) { m_undo.emplace_back(address, m_mem[address]); }
    void cycleEnded() { m_undo.clear(); }
    void cycleCut() {
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
            m_mem[it->first] = it->second;
        m_undo.clear();
    }

    std::vector<std::uint8_t> m_mem;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> m_undo;  // address, value before the cycle
    bool m_sdaLow = false;
    Protect m_protect = Protect::Off;
    double m_timeScale = 1.0;
    std::uint32_t m_dropAddress = 0;
    int m_dropTimes = 0;

private:
    std::string m_name;
};

// "24C01" … "24C1024", "93C46" … "93C86" (any letter case); nullptr for unknown names and "none".
std::unique_ptr<Chip> makeChip(std::string_view name);
// Names makeChip() accepts, in catalogue order (without "none").
std::vector<std::string> chipNames();

}  // namespace zanto::sim
