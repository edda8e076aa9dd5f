#pragma once
// Typed readers of attribute values. An attribute is given when present
// (without a namespace) and not empty; a value that cannot be read yields the
// default, silently.

#include "core/culture/culture.h"
#include "core/date_time.h"
#include "core/xml/xml_element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerka::settings {

using xml::XmlElement;

namespace XmlValue {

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

}  // namespace XmlValue

// The documents' one date-time syntax, independent of regional settings:
// "yyyy.MM.dd HH:mm", "yyyy.M.d HH:mm", and both with ":ss".
std::optional<DateTime> ParseDocumentDateTime(std::u16string_view text);

}  // namespace zerka::settings
