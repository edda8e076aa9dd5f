#pragma once
// Typed readers of attribute values. An attribute is given when present
// (without a namespace) and not empty. The Get readers yield the default,
// silently, for a value that cannot be read; the Strict readers raise an error
// naming the attribute instead.

#include "core/culture/culture.h"
#include "core/date_time.h"
#include "core/window_handle.h"
#include "core/xml/xml_element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerka::xml {

// The value of a given attribute, or null when it is missing or empty.
const std::u16string* Given(const XmlElement& element, std::u16string_view attributeName);

std::u16string GetString(const XmlElement& element, std::u16string_view attributeName,
                         const std::u16string& defaultValue);
int64_t GetInt64(const XmlElement& element, std::u16string_view attributeName, int64_t defaultValue,
                 const Culture& culture);
int32_t GetInt32(const XmlElement& element, std::u16string_view attributeName, int32_t defaultValue,
                 const Culture& culture);
uint32_t GetUInt32(const XmlElement& element, std::u16string_view attributeName, uint32_t defaultValue,
                   const Culture& culture);
bool GetBool(const XmlElement& element, std::u16string_view attributeName, bool defaultValue);
double GetDouble(const XmlElement& element, std::u16string_view attributeName, double defaultValue,
                 const Culture& culture);
DateTime GetDateTime(const XmlElement& element, std::u16string_view attributeName, const DateTime& defaultValue);

// The documents' one date-time syntax, independent of regional settings:
// "yyyy.MM.dd HH:mm", "yyyy.M.d HH:mm", and both with ":ss".
std::optional<DateTime> ParseDocumentDateTime(std::u16string_view text);

// The strict readers read a missing attribute as `defaultText` (or "0").

// "true" or "false" in any letter case, white space around allowed.
bool StrictBoolean(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);

// Culture-independent: a point for decimals, commas grouping the integer
// part, an exponent, or the words NaN, Infinity and -Infinity.
double StrictDouble(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);
float StrictFloat(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);

// A decimal signed 32-bit number made opaque: 0xAARRGGBB with AA = 0xFF.
uint32_t StrictOpaqueColour(const XmlElement& element, std::u16string_view attributeName);

// A decimal signed number that must fit a pointer of `pointerBits` bits.
WindowHandle StrictWindow(const XmlElement& element, std::u16string_view attributeName, int pointerBits);

}  // namespace zerka::xml
