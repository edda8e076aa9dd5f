#include "platform/win32/win32_note_editor.h"

#include "platform/win32/win32_note_window.h"
#include "platform/win32/win32_window_handle.h"

#include <windows.h>

namespace zerka::win32 {

namespace {

SIZE TextAreaOf(const platform::NoteRequest& request) { return {request.width, request.height}; }

// The window placed as the request asks, before it is shown.
void Place(NoteWindow& window, const platform::NoteRequest& request) {
    window.SetTextBoxScreenLocation({request.location.x, request.location.y});
}

platform::NoteResult ResultOf(NoteWindow& window, platform::NoteOutcome outcome) {
    platform::NoteResult result;
    result.outcome = outcome;
    result.look = window.Look();
    const POINT location = window.TextBoxScreenLocation();
    result.location = {location.x, location.y};
    if (outcome == platform::NoteOutcome::Accepted) result.image = window.TakeImage();
    return result;
}

}  // namespace

platform::Point Win32NoteEditor::ClientToScreen(platform::WindowHandle window, platform::Point point) {
    POINT converted{point.x, point.y};
    if (!::ClientToScreen(HwndFromLow32Bits(window), &converted)) return point;
    return {converted.x, converted.y};
}

platform::Point Win32NoteEditor::ScreenToClient(platform::WindowHandle window, platform::Point point) {
    POINT converted{point.x, point.y};
    if (!::ScreenToClient(HwndFromLow32Bits(window), &converted)) return point;
    return {converted.x, converted.y};
}

platform::Rect Win32NoteEditor::DisplayBounds(platform::Point screenPoint) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = MonitorFromPoint(POINT{screenPoint.x, screenPoint.y}, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}

platform::NoteResult Win32NoteEditor::Edit(const platform::NoteRequest& request) {
    // Modal over whatever window of this thread is active, as a dialog
    // shown without an owner is.
    NoteWindow window(request.look, TextAreaOf(request), GetActiveWindow());
    Place(window, request);
    const RECT screen{request.targetScreen.left, request.targetScreen.top, request.targetScreen.right,
                      request.targetScreen.bottom};
    return ResultOf(window, window.ShowModal(screen));
}

platform::NoteResult Win32NoteEditor::Render(const platform::NoteRequest& request) {
    NoteWindow window(request.look, TextAreaOf(request), nullptr);
    Place(window, request);
    window.RenderUnseen();
    platform::NoteResult result = ResultOf(window, platform::NoteOutcome::Accepted);
    // NOTE: The window system keeps window coordinates within 16 bits, so a
    // note placed far away never stands where it was asked to; the note's
    // place is the one asked for, wherever its window stood.
    result.location = request.location;
    return result;
}

}  // namespace zerka::win32
