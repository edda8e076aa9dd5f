#include "core/xml/xml_attributes.h"

#include "core/culture/number_parsing.h"
#include "core/error.h"
#include "core/text/excerpt.h"
#include "core/text/utf.h"

#include <cmath>
#include <limits>

namespace zerka::xml {

const std::u16string* Given(const XmlElement& element, std::u16string_view attributeName) {
    const std::u16string* value = element.FindAttribute(attributeName);
    return value && !value->empty() ? value : nullptr;
}

std::u16string GetString(const XmlElement& element, std::u16string_view attributeName,
                         const std::u16string& defaultValue) {
    const std::u16string* value = Given(element, attributeName);
    return value ? *value : defaultValue;
}

int64_t GetInt64(const XmlElement& element, std::u16string_view attributeName, int64_t defaultValue,
                 const Culture& culture) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    const auto parsed = ParseInteger(*value, culture, INT64_MIN, INT64_MAX);
    return parsed.ok() ? parsed.value : defaultValue;
}

int32_t GetInt32(const XmlElement& element, std::u16string_view attributeName, int32_t defaultValue,
                 const Culture& culture) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    const auto parsed = ParseInteger(*value, culture, INT32_MIN, INT32_MAX);
    return parsed.ok() ? static_cast<int32_t>(parsed.value) : defaultValue;
}

uint32_t GetUInt32(const XmlElement& element, std::u16string_view attributeName, uint32_t defaultValue,
                   const Culture& culture) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    const auto parsed = ParseInteger(*value, culture, 0, UINT32_MAX);
    return parsed.ok() ? static_cast<uint32_t>(parsed.value) : defaultValue;
}

bool GetBool(const XmlElement& element, std::u16string_view attributeName, bool defaultValue) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    return ParseBooleanWord(*value).value_or(defaultValue);
}

double GetDouble(const XmlElement& element, std::u16string_view attributeName, double defaultValue,
                 const Culture& culture) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    const auto parsed = ParseDouble(*value, culture);
    return parsed.ok() ? parsed.value : defaultValue;
}

DateTime GetDateTime(const XmlElement& element, std::u16string_view attributeName, const DateTime& defaultValue) {
    const std::u16string* value = Given(element, attributeName);
    if (!value) return defaultValue;
    return ParseDocumentDateTime(*value).value_or(defaultValue);
}

namespace {

// Reads `minimum` to `maximum` ASCII digits.
bool ReadDigits(std::u16string_view& text, size_t minimum, size_t maximum, int& value) {
    size_t count = 0;
    value = 0;
    while (count < maximum && count < text.size() && text[count] >= '0' && text[count] <= '9') {
        value = value * 10 + (text[count] - '0');
        ++count;
    }
    if (count < minimum) return false;
    text.remove_prefix(count);
    return true;
}

bool ReadLiteral(std::u16string_view& text, char16_t c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<DateTime> ParseDocumentDateTime(std::u16string_view text) {
    DateTime t;
    const bool shapeMatches =
        ReadDigits(text, 4, 4, t.year) && ReadLiteral(text, '.') && ReadDigits(text, 1, 2, t.month) &&
        ReadLiteral(text, '.') && ReadDigits(text, 1, 2, t.day) && ReadLiteral(text, ' ') &&
        ReadDigits(text, 2, 2, t.hour) && ReadLiteral(text, ':') && ReadDigits(text, 2, 2, t.minute);
    if (!shapeMatches) return std::nullopt;
    if (!text.empty() && !(ReadLiteral(text, ':') && ReadDigits(text, 2, 2, t.second))) return std::nullopt;
    if (!text.empty()) return std::nullopt;
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

namespace {

// Read in place: a refused value may be millions of characters long.
std::u16string_view TextOf(const XmlElement& element, std::u16string_view attributeName,
                           std::u16string_view defaultText) {
    const std::u16string* given = Given(element, attributeName);
    return given ? std::u16string_view(*given) : defaultText;
}

std::string Describe(std::u16string_view attributeName, std::u16string_view value) {
    return "The attribute \"" + text::Utf16ToUtf8(attributeName) + "\" has the value " + text::QuotedExcerpt(value) +
           ", ";
}

[[noreturn]] void Refuse(ParseStatus status, std::u16string_view attributeName, std::u16string_view value,
                         const char* expected) {
    if (status == ParseStatus::OutOfRange) {
        throw OverflowError(Describe(attributeName, value) + "which is out of range.");
    }
    throw FormatError(Describe(attributeName, value) + "which is not " + expected + ".");
}

int64_t StrictInteger(const XmlElement& element, std::u16string_view attributeName, int64_t minimum, int64_t maximum) {
    const std::u16string_view value = TextOf(element, attributeName, u"0");
    const auto parsed = ParseInteger(value, Culture::Invariant(), minimum, maximum);
    if (!parsed.ok()) Refuse(parsed.status, attributeName, value, "a decimal integer");
    return parsed.value;
}

}  // namespace

bool StrictBoolean(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const std::u16string_view value = TextOf(element, attributeName, defaultText);
    const auto parsed = ParseBooleanWord(value);
    if (!parsed) throw FormatError(Describe(attributeName, value) + "which is not \"true\" or \"false\".");
    return *parsed;
}

double StrictDouble(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const std::u16string_view value = TextOf(element, attributeName, defaultText);
    const auto parsed = ParseDouble(value, Culture::Invariant());
    if (!parsed.ok()) Refuse(parsed.status, attributeName, value, "a number");
    return parsed.value;
}

float StrictFloat(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const double value = StrictDouble(element, attributeName, defaultText);
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        Refuse(ParseStatus::OutOfRange, attributeName, TextOf(element, attributeName, defaultText), "a number");
    }
    return static_cast<float>(value);
}

uint32_t StrictOpaqueColour(const XmlElement& element, std::u16string_view attributeName) {
    const auto value = static_cast<int32_t>(StrictInteger(element, attributeName, INT32_MIN, INT32_MAX));
    return static_cast<uint32_t>(value) | 0xFF000000u;
}

WindowHandle StrictWindow(const XmlElement& element, std::u16string_view attributeName, int pointerBits) {
    if (pointerBits >= 64) return StrictInteger(element, attributeName, INT64_MIN, INT64_MAX);
    return StrictInteger(element, attributeName, INT32_MIN, INT32_MAX);
}

}  // namespace zerka::xml
