#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zerka::notes {

// A random (version 4) GUID in its hyphenated lower-case form followed by
// ".bmp": 40 characters. A new one for every accepted note.
std::u16string NewImageName();

// The name of the GUID with these 16 bytes, in the order they are written.
std::u16string ImageNameOf(const std::array<uint8_t, 16>& guid);

}  // namespace zerka::notes
