#include "host/version.h"

#include "core/text/utf.h"
#include "host/output_string.h"

#include <cstdio>

namespace zerka::host {

std::u16string VersionText() {
    char ascii[32];
    std::snprintf(ascii, sizeof ascii, "%d.%03d", kVersionMajor, kVersionMinor);
    return text::AsciiToUtf16(ascii);
}

int32_t GetVersion(char16_t* buffer, int32_t bufferLengthInChars) {
    constexpr int32_t kMinimumCapacity = 8;
    if (bufferLengthInChars < kMinimumCapacity) return -2;
    const std::u16string version = VersionText();
    WriteOutputString(buffer, bufferLengthInChars, version);
    return static_cast<int32_t>(version.size());
}

}  // namespace zerka::host
