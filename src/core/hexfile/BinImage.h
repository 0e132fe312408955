#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hexfile/IntelHex.h"

namespace zanto {

struct DeviceState;

// The image file formats: Intel HEX text, the raw bytes of the chip from address 0, and
// Motorola S-record text.
enum class ImageFormat { Hex, Bin, Srec };

// The format a file name asks for, in any letter case: ".bin" is a raw image, ".s19", ".s28",
// ".s37", ".srec" and ".mot" S-records, everything else Intel HEX.
ImageFormat FormatForPath(const std::string& path);

// Both formats report a load and a save in the same shape.
using ImageLoadResult = HexLoadResult;
using ImageSaveResult = HexSaveResult;

// Loads a raw image into a fresh buffer of 2^MemSize bytes of 0xFF, which replaces DataBuf once
// the file is read: byte k of the file goes to address k. Of a larger file what fits is stored
// and the rest is reported as dropped (as the Intel HEX load reports data beyond the device); a
// smaller one leaves the bytes after it 0xFF and says how many were loaded. An empty file and a
// path that is not a regular file are refused, the buffer as it was.
ImageLoadResult LoadBinFile(const std::string& path, DeviceState& state);
// The same from bytes already in memory; `name` is the file name the messages give.
ImageLoadResult LoadBinBytes(std::span<const std::uint8_t> bytes, DeviceState& state,
                             std::string_view name = {});

// Writes exactly DataBuf, with the save of SaveHexFile (atomic where a rename is used, owner and
// links kept).
ImageSaveResult SaveBinFile(const std::string& path, const DeviceState& state);

// The load or save of the given format.
ImageLoadResult LoadImageFile(const std::string& path, DeviceState& state, ImageFormat format);
ImageSaveResult SaveImageFile(const std::string& path, const DeviceState& state,
                              ImageFormat format);

// The refusal of an empty raw image.
std::string EmptyBinText(std::string_view name);

}  // namespace zanto
