#pragma once

#include <cstdint>
#include <string_view>

namespace zerka::host {

// Writes the text with its terminator when it fits the capacity (UTF-16
// units, terminator included); otherwise the buffer receives the empty text.
// Never writes at or beyond the capacity, never writes a cut-short text.
void WriteOutputString(char16_t* dst, int32_t dstSizeIncludingNull, std::u16string_view src);

}  // namespace zerka::host
