#pragma once
// Conversions between the UTF-16 texts of the interface and UTF-8 bytes.

#include <string>
#include <string_view>

namespace zerka::text {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// Decodes UTF-8; each maximal ill-formed subsequence becomes one U+FFFD.
// A byte-order mark is kept as U+FEFF.
std::u16string Utf8ToUtf16(std::string_view bytes);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// ASCII-only widening for fixed texts of the system.
std::u16string AsciiToUtf16(std::string_view ascii);

}  // namespace zerka::text
