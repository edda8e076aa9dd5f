#include "core/culture/number_parsing.h"

#include "core/text/ascii_case.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zerka {

namespace {

bool IsNumberWhiteSpace(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

std::u16string_view TrimNumberWhiteSpace(std::u16string_view text) {
    while (!text.empty() && IsNumberWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool Consume(std::u16string_view& text, std::u16string_view symbol) {
    if (symbol.empty() || text.substr(0, symbol.size()) != symbol) return false;
    text.remove_prefix(symbol.size());
    return true;
}

// Reads a leading sign; true when it is the negative one.
bool ConsumeSign(std::u16string_view& text, const Culture& culture) {
    if (Consume(text, culture.negativeSign)) return true;
    Consume(text, culture.positiveSign);
    return false;
}

bool ConsumeGroupSeparator(std::u16string_view& text, const Culture& culture) {
    if (Consume(text, culture.groupSeparator)) return true;
    // Where grouping is a non-breaking space, people type a plain one.
    return culture.groupSeparator == u"\u00A0" && Consume(text, u" ");
}

}  // namespace

Parsed<int64_t> ParseInteger(std::u16string_view text, const Culture& culture, int64_t minimum, int64_t maximum) {
    text = TrimNumberWhiteSpace(text);
    const bool negative = ConsumeSign(text, culture);
    if (text.empty()) return {};
    // Compared with constants: a division per digit is a library call in the
    // 32-bit DLL, and a refused value may have millions of digits.
    constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char16_t c : text) {
        if (!IsDigit(c)) return {};
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > kLargest / 10 || (magnitude == kLargest / 10 && digit > kLargest % 10)) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMinimumMagnitude = uint64_t(1) << 63;
    if (overflow || (negative ? magnitude > kMinimumMagnitude : magnitude > uint64_t(INT64_MAX))) {
        return {ParseStatus::OutOfRange, 0};
    }
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (value < minimum || value > maximum) return {ParseStatus::OutOfRange, 0};
    return {ParseStatus::Ok, value};
}

Parsed<double> ParseDouble(std::u16string_view text, const Culture& culture) {
    text = TrimNumberWhiteSpace(text);
    if (text.empty()) return {};
    if (text == culture.nanSymbol) return {ParseStatus::Ok, std::numeric_limits<double>::quiet_NaN()};
    if (text == culture.positiveInfinitySymbol) return {ParseStatus::Ok, std::numeric_limits<double>::infinity()};
    if (text == culture.negativeInfinitySymbol) return {ParseStatus::Ok, -std::numeric_limits<double>::infinity()};

    std::string ascii;
    ascii.reserve(text.size() + 4);
    if (ConsumeSign(text, culture)) ascii.push_back('-');

    bool sawDigit = false, sawDecimal = false, sawSignificant = false;
    long leadingZeros = 0;        // fraction zeros before the first significant digit
    long integerSignificant = 0;  // integer digits from the first non-zero one
    for (;;) {
        if (!text.empty() && IsDigit(text.front())) {
            const char digit = static_cast<char>(text.front());
            sawSignificant = sawSignificant || digit != '0';
            if (!sawDecimal && sawSignificant) ++integerSignificant;
            if (sawDecimal && !sawSignificant) ++leadingZeros;
            ascii.push_back(digit);
            sawDigit = true;
            text.remove_prefix(1);
        } else if (!sawDecimal && Consume(text, culture.decimalSeparator)) {
            sawDecimal = true;
            ascii.push_back('.');
        } else if (!sawDigit || sawDecimal || !ConsumeGroupSeparator(text, culture)) {
            break;
        }
    }
    if (!sawDigit) return {};

    long exponent = 0;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        std::u16string_view rest = text.substr(1);
        const bool negativeExponent = ConsumeSign(rest, culture);
        if (rest.empty() || !IsDigit(rest.front())) return {};
        ascii += negativeExponent ? "e-" : "e";
        for (; !rest.empty() && IsDigit(rest.front()); rest.remove_prefix(1)) {
            ascii.push_back(static_cast<char>(rest.front()));
            if (exponent < 100000) exponent = exponent * 10 + (rest.front() - '0');
        }
        if (negativeExponent) exponent = -exponent;
        text = rest;
    }
    if (!text.empty()) return {};

    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is out of range.
        const long magnitude = exponent + (integerSignificant > 0 ? integerSignificant : -leadingZeros);
        if (magnitude < 0) return {ParseStatus::Ok, ascii[0] == '-' ? -0.0 : 0.0};
        return {ParseStatus::OutOfRange, 0};
    }
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) return {};
    return {ParseStatus::Ok, value};
}

bool IsUnicodeWhiteSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string_view TrimUnicodeWhiteSpace(std::u16string_view text) {
    while (!text.empty() && IsUnicodeWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsUnicodeWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<bool> ParseBooleanWord(std::u16string_view value) {
    value = TrimUnicodeWhiteSpace(value);
    if (text::EqualsIgnoringAsciiCase(value, u"true")) return true;
    if (text::EqualsIgnoringAsciiCase(value, u"false")) return false;
    return std::nullopt;
}

}  // namespace zerka
