#include "platform/win32/win32_cursor.h"

#include <windows.h>

namespace zerka::win32 {

platform::Point Win32Cursor::Position() {
    POINT position{};
    if (!GetCursorPos(&position)) return {};
    return {position.x, position.y};
}

void Win32Cursor::MoveTo(platform::Point position) { SetCursorPos(position.x, position.y); }

}  // namespace zerka::win32
