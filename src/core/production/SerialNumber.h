#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zanto {

// How a serial number is laid out in the chip: BYTES bytes from ADDR, as a binary number, as
// packed BCD (two decimal digits a byte) or as ASCII decimal digits (zero-padded), most
// significant part first (big-endian) or last (little-endian: the byte order reversed).
enum class SerialEncoding { Binary, Bcd, Ascii };

struct SerialField {
    std::uint32_t address = 0;
    int bytes = 0;
    SerialEncoding encoding = SerialEncoding::Binary;
    bool bigEndian = true;
};

// "ADDR:BYTES[:bin|bcd|ascii][:be|le]" (ADDR decimal or 0x-hex; default bin, be). Nothing, with
// `error` set, for a text that is not one. BYTES is 1..8 for bin, 1..9 for bcd, 1..19 for ascii
// (every number that fits is below 2^64).
std::optional<SerialField> ParseSerialField(const std::string& text, std::string& error);

// The largest number the field holds.
std::uint64_t SerialFieldMax(const SerialField& field);

// `value` as the field's bytes in chip address order; nothing when it does not fit.
std::optional<std::vector<std::uint8_t>> EncodeSerial(const SerialField& field,
                                                      std::uint64_t value);

// The first number of a run: `start` when given and above every number the log holds, else the
// one `step` after the log's highest. Nothing, with `error` set, when `start` would reuse a
// number, when neither is known, or when the next number would pass 2^64 - 1.
std::optional<std::uint64_t> FirstSerial(std::optional<std::uint64_t> highestInLog,
                                         std::optional<std::uint64_t> start, std::uint64_t step,
                                         std::string& error);

}  // namespace zanto
