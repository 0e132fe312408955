#pragma once

// The fuzzer's bytes read as a sequence of decisions; once they run out every decision is 0
// (the plain case), so that a short input still runs a whole command to its end.
#include <cstddef>
#include <cstdint>

namespace zanto::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_p(data), m_left(size) {}

    std::uint8_t next() {
        if (m_left == 0) return 0;
        --m_left;
        return *m_p++;
    }
    // A value in 0 .. n-1.
    unsigned pick(unsigned n) { return n == 0 ? 0 : next() % n; }
    bool empty() const { return m_left == 0; }
    std::size_t left() const { return m_left; }
    const std::uint8_t* rest() const { return m_p; }

private:
    const std::uint8_t* m_p;
    std::size_t m_left;
};

}  // namespace zanto::fuzz
