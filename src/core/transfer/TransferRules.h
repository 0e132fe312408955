#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/DeviceState.h"
#include "buffer/GridColumns.h"

namespace zanto {

// The rules every chip family's transfers follow the same way, and the panel texts they share.

// The buffer address of grid cell (row, col): row 1 is address 0; the text column stands for the
// row's last byte, as a click makes it. Empty when the cell names no byte of a buffer of
// `bufferSize` bytes.
std::optional<std::int32_t> CellAddress(int row, int col, std::size_t bufferSize);

// ValidExponent (the exponents a buffer or range can have) is in buffer/DeviceState.h.

// The size list starts at 16 bytes (line 0 = 2^4).
inline constexpr std::int32_t kFirstSizeExponent = 4;

// The block range of a transfer: 2^exponent bytes from address 0.
struct BlockRange {
    bool valid = false;         // false: refused with kBadMemSize before anything is sent
    std::int32_t exponent = 0;  // AccessSize when the chip is larger, else MemSize
    // The chip is not larger than the access size: the size list moves to the chip's line
    // (MemSize - 4), which makes AccessSize equal to MemSize.
    bool selectsChipSize = false;
    std::int32_t last = -1;  // 2^exponent - 1
};
// A device whose MemSize is outside the size list (4..30) or a range exponent below 0 is refused.
BlockRange ChooseBlockRange(std::int32_t memSize, std::int32_t accessSize);

// Progress in whole percent of `a` out of `last`, rounded to nearest with halves to even; 100
// when last is 0 or below.
int ProgressPercent(std::int32_t a, std::int32_t last);

// "0x" and two upper-case hexadecimal digits: the text of a byte's grid cell.
std::string HexByteText(std::uint8_t b);
// Hexadecimal digits of an address in the program's texts: as many as the grid's row addresses
// have, so that every text names an address alike ("0x00001F").
inline constexpr int kAddressDigits = 6;
// "0x" and the address in upper-case hexadecimal digits, at least `digits` of them.
std::string HexAddressText(std::int32_t address, int digits = kAddressDigits);

// The completion text of a block transfer: `prefix` (kReadDone, kWriteDone), the whole elapsed
// seconds (rounded down) and "sec)".
std::string ElapsedText(const char* prefix, double seconds);

namespace texts {
inline constexpr const char* kFinished = "Finsh";
inline constexpr const char* kReading = "読み出し中.....";
inline constexpr const char* kWriting = "書き込み中.....";
inline constexpr const char* kReadDone = "読み出し終了。 (";
inline constexpr const char* kWriteDone = "書き込み終了。 (";
// The current cell does not name a byte of DataBuf; nothing is sent then.
inline constexpr const char* kAddressOutside = "選択したセルのアドレスがバッファの範囲外です。";
// The window recreated the buffer under a block transfer (a file loaded, another device).
inline constexpr const char* kBufferChanged = "転送中にバッファが変更されました。";
// A device definition whose size exponent no buffer or range can have.
inline constexpr const char* kBadMemSize = "デバイス定義のメモリサイズが不正です。";
// A page size below 1 would never advance past address 0.
inline constexpr const char* kBadPageSize = "デバイス定義のページサイズが不正です。";
inline constexpr const char* kVerifyOk = "ベリファイ完了。一致しました。";
inline constexpr const char* kVerifyReadFailed = "ベリファイできません。読み出しに失敗しました。";
inline constexpr const char* kEraseDone = "消去終了。 (";
inline constexpr const char* kErasing = "消去中.....";
inline constexpr const char* kBlankChecking = "ブランクチェック中.....";
inline constexpr const char* kVerifying = "ベリファイ中.....";
inline constexpr const char* kBlank = "ブランクチェック完了。すべて 0xFF です。";
inline constexpr const char* kBlankReadFailed =
    "ブランクチェックできません。読み出しに失敗しました。";
inline constexpr const char* kNothingWritten = "何も書き込んでいません。";
inline constexpr const char* kSmallerChip =
    "ソケットのチップは選択したデバイスより小さい品種です。";
// An erase ends with the chip's state; the grid keeps showing the buffer, not the chip.
inline constexpr const char* kErasedBlank = "すべて 0xFF です。";
inline constexpr const char* kGridKeepsBuffer = "グリッドはバッファを表示したままです。";
}  // namespace texts

// "チップが応答しません (24Cxx)。": no chip of `family` ("24Cxx", "93Cxx") answered.
std::string NoChipText(const char* family);
// The write stopped at `address`, the first unit the chip took without writing it.
std::string ProtectedText(std::int32_t address);

// "ベリファイエラー。N バイトが一致しません (最初は 0xADDR)。"
std::string VerifyErrorText(std::size_t count, std::int32_t first);
// "ブランクではありません。N バイトが 0xFF ではありません (最初は 0xADDR)。"
std::string NotBlankText(std::size_t count, std::int32_t first);
// " (再書き込み N ページ)" or " (再書き込み N バイト)": what the verify's retries rewrote;
// with `refusedAt` (not -1) also where they stopped at a unit the chip refused.
std::string RewritesText(int count, bool pages, std::int32_t refusedAt = -1);
// The smallest part of either family holds 2^7 bytes.
inline constexpr int kSmallestPartExponent = 7;
// The smallest exponent p (kSmallestPartExponent <= p < memSize) with which `image` (2^memSize
// bytes) repeats every 2^p bytes; -1 when it does not, or when its first 2^p bytes are all one
// value (a blank or filled chip says nothing about its size).
int RepeatExponent(const std::vector<std::uint8_t>& image, std::int32_t memSize);
// The part of `family` (DevFamily) holding 2^exponent bytes ("24C02", "93C46"); "" if none.
std::string PartName(std::int32_t family, int exponent);
// The notice after a whole-chip read that repeats every 2^exponent bytes.
std::string SmallerPartText(std::int32_t family, int exponent);
// The transfer stopped at the user's request after `lastDone` (-1: before any byte).
std::string CancelledText(std::int32_t lastDone, bool write);

}  // namespace zanto
