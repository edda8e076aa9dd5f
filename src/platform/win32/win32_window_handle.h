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

inline platform::WindowHandle ToWindowHandle(HWND window) {
    return static_cast<platform::WindowHandle>(reinterpret_cast<intptr_t>(window));
}

}  // namespace zerka::win32
