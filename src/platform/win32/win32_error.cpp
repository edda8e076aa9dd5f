#include "platform/win32/win32_error.h"

#include "core/error.h"
#include "core/text/utf.h"

namespace zerka::win32 {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text;
    if (length > 0 && buffer) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
    if (text.empty()) return "error " + std::to_string(code);
    return text::Utf16ToUtf8(text);
}

void ThrowSystemError(const std::string& step, DWORD code) {
    throw Error(step + " failed: " + SystemMessage(code));
}

void ThrowLastError(const std::string& step) {
    const DWORD code = GetLastError();
    ThrowSystemError(step, code);
}

}  // namespace zerka::win32
