#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace zerka::win32 {

DateTime Win32Clock::LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return DateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace zerka::win32
