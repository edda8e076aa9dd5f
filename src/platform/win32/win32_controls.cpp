#include "platform/win32/win32_controls.h"

#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_window_class.h"

#include <algorithm>

namespace zerka::win32 {

RECT Scaled(int left, int top, int width, int height, int dpi) {
    const int x = ScaleToDpi(left, dpi);
    const int y = ScaleToDpi(top, dpi);
    return RECT{x, y, x + ScaleToDpi(width, dpi), y + ScaleToDpi(height, dpi)};
}

POINT ScaledPoint(int x, int y, int dpi) { return POINT{ScaleToDpi(x, dpi), ScaleToDpi(y, dpi)}; }

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& bounds, int id,
                 HFONT font, const char* step) {
    HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                                 Width(bounds), Height(bounds), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    if (!child) ThrowLastError(step);
    if (font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void MoveTo(HWND control, const RECT& bounds) {
    MoveWindow(control, bounds.left, bounds.top, Width(bounds), Height(bounds), TRUE);
}

SIZE TextExtent(HFONT font, const wchar_t* text) {
    WindowDc screen(nullptr);
    if (!screen) ThrowLastError("Measuring the label text");
    Selection selected(screen.Get(), font);
    RECT box{0, 0, 0, 0};
    DrawTextW(screen.Get(), text, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return SIZE{Width(box), Height(box)};
}

void SetClientSize(HWND window, SIZE client) {
    RECT outer{};
    RECT inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    SetWindowPos(window, nullptr, 0, 0, Width(outer) + client.cx - Width(inner),
                 Height(outer) + client.cy - Height(inner), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE GrownToContent(HWND window, SIZE client) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
        client.cx = std::max(client.cx, bounds.right);
        client.cy = std::max(client.cy, bounds.bottom);
    }
    return client;
}

}  // namespace zerka::win32
