#pragma once
// Reading the BMP files a terminal renders its charts into: 24- and 32-bit
// BI_RGB, and 32-bit BI_BITFIELDS with the standard masks, bottom-up or
// top-down, rows padded to 4 bytes. Everything else is refused, and so is a
// file whose parts do not fit together. Works on memory; the file is read by
// whoever calls.

#include "core/concurrency/workers.h"
#include "core/image/image.h"

#include <cstddef>
#include <cstdint>

namespace zerka::image {

inline constexpr int32_t kMostBmpSide = 32767;
// As many pixels as a rendered note may have: 256 MB of picture.
inline constexpr uint64_t kMostBmpPixels = uint64_t{64} << 20;
inline constexpr size_t kBmpFileHeaderBytes = 14;

// Whether the bytes are all the file its header says it has: false while
// they are fewer than the 14 bytes of that header or than it declares; true
// for bytes that start no BMP, which more bytes would not mend.
bool BmpComplete(const uint8_t* bytes, size_t size);

// The pixels of a whole BMP file, made opaque as a screen copy's are; a large
// picture's rows are shared out among `workers` when given. Raises
// FormatError whose message says what is wrong as words that follow the
// file's name ("is not a BMP of 24 or 32 bits per pixel: ...", "is cut short:
// 6220854 bytes declared, 4096 present").
Image ReadBmp(const uint8_t* bytes, size_t size, concurrency::Workers* workers = nullptr);

}  // namespace zerka::image
