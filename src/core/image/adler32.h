#pragma once
// The Adler-32 checksum that ends a zlib stream, over 16 bytes at a time:
// zlib's own goes a byte at a time, and on a chart's filtered rows it took a
// tenth of the PNG writer's time.

#include <cstddef>
#include <cstdint>

namespace zerka::image {

inline constexpr uint32_t kAdler32Start = 1;

// `adler` carried on over `size` bytes, as zlib's adler32_z.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

}  // namespace zerka::image
