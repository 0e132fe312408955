/*
 * Holds the arithmetic and the wording of the transfers: cell to address, chip size to range,
 * progress to percentage, and results to panel texts. The functions keep no state and touch
 * neither link nor window, so the outcome depends on the arguments alone. Sizes are passed as
 * exponents of two, while addresses and counts are plain numbers. Inputs that give no answer come
 * back as an empty optional, a range not marked valid, -1 or an empty string, which callers have
 * to test.
 */
#include "transfer/TransferRules.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "buffer/DeviceState.h"

namespace zanto {

std::optional<std::int32_t> CellAddress(int row, int col, std::size_t bufferSize) {
    // The text column stands for the last byte of its row.
    if (col == kTextColumn) col = kByteColumns;
    if (row < 1 || col < 1 || col > kByteColumns) return std::nullopt;
    // Rows and columns count from 1, so row 1, column 1 is address 0. The 64-bit product lets a
    // huge row fail the size test below instead of overflowing.
    const std::int64_t address =
        (static_cast<std::int64_t>(row) - 1) * kByteColumns + (static_cast<std::int64_t>(col) - 1);
    if (address >= static_cast<std::int64_t>(bufferSize)) return std::nullopt;
    return static_cast<std::int32_t>(address);
}

BlockRange ChooseBlockRange(std::int32_t memSize, std::int32_t accessSize) {
    BlockRange r;
    if (memSize < kFirstSizeExponent || !ValidExponent(memSize)) return r;
    // Both values are exponents, and the smaller one sets the range. memSize 16 with accessSize 15
    // ends at 32767 and leaves selectsChipSize unset; memSize 13 with accessSize 15 ends at 8191
    // and sets it.
    if (memSize > accessSize) {
        if (!ValidExponent(accessSize)) return r;
        r.exponent = accessSize;
    } else {
        r.exponent = memSize;
        r.selectsChipSize = true;
    }
    r.valid = true;
    r.last = static_cast<std::int32_t>((std::int64_t{1} << r.exponent) - 1);
    return r;
}

int ProgressPercent(std::int32_t a, std::int32_t last) {
    // Also keeps the division below from a zero divisor.
    if (last <= 0) return 100;
    const std::int64_t num = static_cast<std::int64_t>(a) * 100;
    std::int64_t q = num / last;
    const std::int64_t twiceRest = 2 * (num % last);
    // Rounds to nearest, with ties going to the even number. For last 200, a = 1 is 0.5 and gives
    // 0, while a = 3 is 1.5 and gives 2.
    if (twiceRest > last || (twiceRest == last && (q & 1) != 0)) ++q;
    return static_cast<int>(q);
}

std::string HexByteText(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0x0F];
}

std::string HexAddressText(std::int32_t address, int digits) {
    // These bounds keep the text within the buffer: at most "0x", eight digits and the terminator.
    // `digits` is a minimum width, so 0x12345 with 4 digits still prints in full.
    assert(address >= 0 && digits >= 1 && digits <= 8);
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(address));
    return text;
}

std::string ElapsedText(const char* prefix, double seconds) {
    // Part seconds are dropped, so 3.9 shows as 3. The prefix has to bring the opening
    // parenthesis.
    return std::string(prefix) + std::to_string(static_cast<long long>(std::floor(seconds))) +
           "sec)";
}

std::string VerifyErrorText(std::size_t count, std::int32_t first) {
    return "ベリファイエラー。" + std::to_string(count) + " バイトが一致しません (最初は " +
           HexAddressText(first) + ")。";
}

std::string NotBlankText(std::size_t count, std::int32_t first) {
    return "ブランクではありません。" + std::to_string(count) +
           " バイトが 0xFF ではありません (最初は " + HexAddressText(first) + ")。";
}

std::string RewritesText(int count, bool pages, std::int32_t refusedAt) {
    std::string text = " (再書き込み " + std::to_string(count) + (pages ? " ページ" : " バイト");
    // A negative address means no unit was refused; it must not reach HexAddressText, which
    // asserts against it.
    if (refusedAt >= 0) text += "、" + HexAddressText(refusedAt) + " で書き込み禁止のため中止";
    return text + ")";
}

std::string NoChipText(const char* family) {
    return std::string("チップが応答しません (") + family + ")。";
}

std::string ProtectedText(std::int32_t address) {
    return "チップが書き込み禁止です (WP ピン、または保護された領域)。" +
           HexAddressText(address, 4) + " から先は書き込んでいません。";
}

// Looks for the shortest power-of-two period in a full image, the sign of a smaller chip whose
// addresses wrap. A 1024-byte image that repeats every 256 bytes, and no sooner, gives 8. The
// image must be exactly the size memSize states, otherwise the answer is -1.
int RepeatExponent(const std::vector<std::uint8_t>& image, std::int32_t memSize) {
    if (!ValidExponent(memSize) || image.size() != (std::size_t{1} << memSize)) return -1;
    for (int p = kSmallestPartExponent; p < memSize; ++p) {
        const std::size_t period = std::size_t{1} << p;
        bool repeats = true;
        // Comparing each byte with the one a period earlier covers all the copies, since equality
        // carries on from one to the next.
        for (std::size_t i = period; i < image.size() && repeats; ++i)
            repeats = image[i] == image[i - period];
        if (!repeats) continue;
        // A period of one single value, such as a blank chip, says nothing about size. Longer
        // periods would be just as uniform, so the search ends with -1.
        for (std::size_t i = 1; i < period; ++i)
            if (image[i] != image[0]) return p;
        return -1;
    }
    return -1;
}

std::string PartName(std::int32_t family, int exponent) {
    static constexpr const char* k24[] = {"01", "02",  "04",  "08",  "16",  "32",
                                          "64", "128", "256", "512", "1024"};
    static constexpr const char* k93[] = {"46", "56", "66", "76", "86"};
    // Each table entry stands for twice the size of the one before, starting at
    // kSmallestPartExponent. The limits 11 and 5 below are the table lengths and must change with
    // them.
    const int i = exponent - kSmallestPartExponent;
    if (family == kFamily24Cxx && i >= 0 && i < 11) return std::string("24C") + k24[i];
    if (family == kFamily93Cxx && i >= 0 && i < 5) return std::string("93C") + k93[i];
    return {};
}

std::string SmallerPartText(std::int32_t family, int exponent) {
    const std::string bytes = std::to_string(std::int64_t{1} << exponent);
    const std::string part = PartName(family, exponent);
    return "読み出したデータは " + bytes + " バイトごとに繰り返しています。ソケットのチップは " +
           (part.empty() ? bytes + " バイトの品種" : part) + " かもしれません。";
}

std::string CancelledText(std::int32_t lastDone, bool write) {
    // A negative lastDone means the stop came before the first byte, so there is no address to
    // show.
    if (lastDone < 0) return "中止しました。";
    return std::string(write ? "中止しました。最後に書き込んだアドレス: "
                             : "中止しました。最後に読み出したアドレス: ") +
           HexAddressText(lastDone);
}

}  // namespace zanto
