#pragma once
// A window handle as the caller and the platform pass it: an opaque integer
// that fits a 64-bit pointer; 0 names no window.

#include <cstdint>

namespace zerka {

using WindowHandle = int64_t;

}  // namespace zerka
