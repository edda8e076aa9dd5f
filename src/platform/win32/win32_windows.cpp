#include "platform/win32/win32_windows.h"

#include "platform/win32/win32_window_handle.h"

namespace zerka::win32 {

static_assert(platform::kShowMaximized == SW_SHOWMAXIMIZED);
static_assert(platform::kKeyDown == WM_KEYDOWN && platform::kKeyUp == WM_KEYUP);
static_assert(platform::kVirtualKeyLeft == VK_LEFT && platform::kVirtualKeyRight == VK_RIGHT);
static_assert(platform::kRedrawInvalidate == RDW_INVALIDATE && platform::kRedrawAllChildren == RDW_ALLCHILDREN &&
              platform::kRedrawUpdateNow == RDW_UPDATENOW);

platform::WindowHandle Win32Windows::Parent(platform::WindowHandle window) {
    return ToWindowHandle(GetParent(ToHwnd(window)));
}

platform::WindowHandle Win32Windows::Root(platform::WindowHandle window) {
    return ToWindowHandle(GetAncestor(ToHwnd(window), GA_ROOT));
}

uint32_t Win32Windows::ShowState(platform::WindowHandle window) {
    // Prepared with its length, all else zero.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(ToHwnd(window), &placement);
    return placement.showCmd;
}

void Win32Windows::Show(platform::WindowHandle window, uint32_t showCommand) {
    ShowWindow(ToHwnd(window), static_cast<int>(showCommand));
}

void Win32Windows::Update(platform::WindowHandle window) { UpdateWindow(ToHwnd(window)); }

bool Win32Windows::IsEnabled(platform::WindowHandle window) { return IsWindowEnabled(ToHwnd(window)) != FALSE; }

void Win32Windows::Enable(platform::WindowHandle window, bool enabled) { EnableWindow(ToHwnd(window), enabled); }

void Win32Windows::SendKeyMessage(platform::WindowHandle window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    SendMessageW(ToHwnd(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

void Win32Windows::Redraw(platform::WindowHandle window, uint32_t flags) {
    // RedrawWindow takes a null window for the whole desktop.
    const HWND target = ToHwnd(window);
    if (target) RedrawWindow(target, nullptr, nullptr, flags);
}

platform::Rect Win32Windows::ClientRect(platform::WindowHandle window) {
    RECT rect{};
    if (!GetClientRect(ToHwnd(window), &rect)) return {};
    return {rect.left, rect.top, rect.right, rect.bottom};
}

platform::Point Win32Windows::ClientToScreen(platform::WindowHandle window, platform::Point point) {
    // A null window would convert from the desktop's client area.
    const HWND source = ToHwnd(window);
    POINT converted{point.x, point.y};
    if (!source || !::ClientToScreen(source, &converted)) return {};
    return {converted.x, converted.y};
}

}  // namespace zerka::win32
