#pragma once

#include "host/version_number.h"

#include <cstdint>
#include <string>

namespace zerka::host {

// "2.027": the major number as is, the minor number padded to three digits.
std::u16string VersionText();

// The version export: -2 (nothing written) for a capacity below 8, else the
// text's length after writing it under the output-string rule.
int32_t GetVersion(char16_t* buffer, int32_t bufferLengthInChars);

}  // namespace zerka::host
