#include "platform/win32/win32_message_boxes.h"

#include "platform/win32/win32_text.h"

namespace zerka::win32 {

void Win32MessageBoxes::ShowPlain(const std::u16string& text) { MessageBoxW(nullptr, Wide(text), L"", MB_OK); }

}  // namespace zerka::win32
