#pragma once
// Text as the Windows tests, the benchmarks and the demo print and pass it on.

#include <windows.h>

#include <string>

namespace zerka::e2e {

// UTF-8, for printing and for failure messages.
inline std::string Utf8(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// The platform layer's text type; wchar_t is UTF-16 on Windows.
inline std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace zerka::e2e
