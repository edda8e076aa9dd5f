#include "host/output_string.h"

#include <algorithm>

namespace zerka::host {

void WriteOutputString(char16_t* dst, int32_t dstSizeIncludingNull, std::u16string_view src) {
    if (dst == nullptr || dstSizeIncludingNull <= 0) return;
    if (src.size() < static_cast<size_t>(dstSizeIncludingNull)) {
        std::copy(src.begin(), src.end(), dst);
        dst[src.size()] = u'\0';
    } else {
        dst[0] = u'\0';
    }
}

}  // namespace zerka::host
