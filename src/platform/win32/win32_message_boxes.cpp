#include "platform/win32/win32_message_boxes.h"

#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"

namespace zerka::win32 {

void Win32MessageBoxes::ShowPlain(const std::u16string& text) { MessageBoxW(nullptr, Wide(text), L"", MB_OK); }

void Win32MessageBoxes::Show(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
                             platform::WindowHandle owner) {
    HWND ownerWindow = ToHwnd(owner);
    if (!IsWindow(ownerWindow)) ownerWindow = nullptr;
    const UINT iconFlag = icon == platform::MessageIcon::Warning ? MB_ICONWARNING : 0;
    MessageBoxW(ownerWindow, Wide(text), Wide(caption), MB_OK | iconFlag);
}

}  // namespace zerka::win32
