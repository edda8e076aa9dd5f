#include "settings/strict_values.h"

#include "core/culture/number_parsing.h"
#include "core/error.h"
#include "core/text/ascii_case.h"
#include "core/text/excerpt.h"
#include "core/text/utf.h"
#include "settings/xml_value.h"

#include <cmath>
#include <limits>

namespace zerka::settings {

namespace {

// Read in place: a refused value may be millions of characters long.
std::u16string_view TextOf(const XmlElement& element, std::u16string_view attributeName,
                           std::u16string_view defaultText) {
    const std::u16string* given = XmlValue::Given(element, attributeName);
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

namespace StrictValue {

bool Boolean(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const std::u16string_view value = TextOf(element, attributeName, defaultText);
    const auto parsed = ParseBooleanWord(value);
    if (!parsed) throw FormatError(Describe(attributeName, value) + "which is not \"true\" or \"false\".");
    return *parsed;
}

double Double(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const std::u16string_view value = TextOf(element, attributeName, defaultText);
    const auto parsed = ParseDouble(value, Culture::Invariant());
    if (!parsed.ok()) Refuse(parsed.status, attributeName, value, "a number");
    return parsed.value;
}

float Float(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText) {
    const double value = Double(element, attributeName, defaultText);
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        Refuse(ParseStatus::OutOfRange, attributeName, TextOf(element, attributeName, defaultText), "a number");
    }
    return static_cast<float>(value);
}

Colour OpaqueColour(const XmlElement& element, std::u16string_view attributeName) {
    const auto value = static_cast<int32_t>(StrictInteger(element, attributeName, INT32_MIN, INT32_MAX));
    return static_cast<uint32_t>(value) | 0xFF000000u;
}

WindowHandle Window(const XmlElement& element, std::u16string_view attributeName, int pointerBits) {
    if (pointerBits >= 64) return StrictInteger(element, attributeName, INT64_MIN, INT64_MAX);
    return StrictInteger(element, attributeName, INT32_MIN, INT32_MAX);
}

std::u16string FileNameBase(const XmlElement& element) {
    std::u16string value(TextOf(element, u"FileNameBase", u"ZerkaCapture-"));
    for (char16_t c : value) {
        if (c < 0x20 || std::u16string_view(u"\"<>|:*?\\/").find(c) != std::u16string_view::npos) {
            throw ArgumentError("File name has invalid character(s).");
        }
    }
    return value;
}

}  // namespace StrictValue

SaveTarget ReadSaveTarget(const XmlElement& element) {
    std::u16string value(TextOf(element, u"SaveFolder", u"{Desktop}"));
    if (text::EqualsIgnoringAsciiCase(value, u"{Clipboard}")) return {std::nullopt, false};
    if (text::EqualsIgnoringAsciiCase(value, u"{ClipboardH}")) return {std::nullopt, true};
    return {std::move(value), false};
}

}  // namespace zerka::settings
