#pragma once
// What the platform's own windows (the date picker, the note window) build
// themselves from: rectangles, DPI-scaled layout, child controls, sizes
// that follow their content, and the state a window keeps in its user data.

#include <windows.h>

namespace zerka::win32 {

inline int Width(const RECT& rect) { return rect.right - rect.left; }
inline int Height(const RECT& rect) { return rect.bottom - rect.top; }

// A rectangle or point given at 96 DPI, at `dpi`.
RECT Scaled(int left, int top, int width, int height, int dpi);
POINT ScaledPoint(int x, int y, int dpi);

// A visible child control with the id, in the font when one is given.
// Raises with `step` when the system refuses it.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& bounds, int id,
                 HFONT font, const char* step);

// Moves and sizes a child within its parent's client area.
void MoveTo(HWND control, const RECT& bounds);

// The size a one-line text takes in the font.
SIZE TextExtent(HFONT font, const wchar_t* text);

// Gives the window the client size, whatever its frame takes on this system.
void SetClientSize(HWND window, SIZE client);

// The client size grown where a child control reaches past it.
SIZE GrownToContent(HWND window, SIZE client);

// The state a window procedure works on: handed over as the creation
// parameter, kept in the window's user data from WM_NCCREATE on. None for
// the messages that come before.
template <typename State>
State* StateOf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace zerka::win32
