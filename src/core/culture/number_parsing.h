#pragma once
// Reading numbers by a culture's rules.

#include "core/culture/culture.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zerka {

enum class ParseStatus { Ok, Malformed, OutOfRange };

template <typename T>
struct Parsed {
    ParseStatus status = ParseStatus::Malformed;
    T value{};
    bool ok() const { return status == ParseStatus::Ok; }
};

// Decimal digits with an optional leading sign (the culture's symbols) and
// white space U+0009-U+000D or U+0020 around them; in [minimum, maximum].
Parsed<int64_t> ParseInteger(std::u16string_view text, const Culture& culture, int64_t minimum, int64_t maximum);

// A sign, digits with group separators after the first digit, the decimal
// separator, an exponent, white space around, or the culture's NaN and
// infinity texts. A finite value too large for a double is out of range.
Parsed<double> ParseDouble(std::u16string_view text, const Culture& culture);

// The white space that .NET-style trimming removes (Unicode white space).
bool IsUnicodeWhiteSpace(char16_t c);
std::u16string_view TrimUnicodeWhiteSpace(std::u16string_view text);

// "true" or "false" in any letter case once white space is trimmed.
std::optional<bool> ParseBooleanWord(std::u16string_view text);

}  // namespace zerka
