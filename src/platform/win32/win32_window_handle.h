#pragma once
// Window handles cross the platform interfaces as integers; these are the
// only conversions to and from HWND.

#include "platform/platform.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace zerka::win32 {

// A value that does not fit a pointer of this process names no window,
// rather than whichever window its truncation would name.
inline HWND ToHwnd(platform::WindowHandle handle) {
    if (handle < std::numeric_limits<intptr_t>::min() || handle > std::numeric_limits<intptr_t>::max()) return nullptr;
    return reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
}

// A note's window is the low 32 bits of its document's value, by design
// (window handles are 32-bit values in either build): every such value
// converts, where ToHwnd would refuse those above INT32_MAX in the 32-bit DLL.
inline HWND HwndFromLow32Bits(platform::WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint64_t>(handle)));
}

inline platform::WindowHandle ToWindowHandle(HWND window) {
    return static_cast<platform::WindowHandle>(reinterpret_cast<intptr_t>(window));
}

}  // namespace zerka::win32
