#pragma once
// A local modal loop for a dialog window, and the DPI its layout scales with.

#include <windows.h>

#include <functional>

namespace zerka::win32 {

// Runs the calling thread's messages until `finished` says the dialog is
// done or the dialog is gone. The owner, when it is a window, is disabled
// for the time and enabled again afterwards (only if it was enabled before).
// Keyboard input goes through IsDialogMessage, so Tab moves the focus, Enter
// sends WM_COMMAND IDOK and Escape WM_COMMAND IDCANCEL to the dialog. A
// WM_QUIT ends the loop and is posted again before returning.
// Returns false when the loop ended for WM_QUIT or a destroyed dialog.
bool RunModalLoop(HWND dialog, HWND owner, const std::function<bool()>& finished);

// The pixels per inch that a window on `window`'s display is laid out for:
// GetDpiForWindow where the system has it, else the screen's LOGPIXELSY.
// `window` may be null.
int DpiFor(HWND window);

// A length of the 96 DPI layout at `dpi`, rounded to the nearest pixel.
int ScaleToDpi(int length, int dpi);

}  // namespace zerka::win32
