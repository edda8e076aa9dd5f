#pragma once
// UTF-16 texts of the core as Win32 wide strings. wchar_t is 16 bits wide on
// Windows, so the units are the same and only the pointer type changes.

#include <windows.h>

#include <string>

namespace zerka::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");

inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline const char16_t* Utf16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

inline char16_t* Utf16(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }

}  // namespace zerka::win32
