#pragma once
// The settings documents' strict readers: a value that is given but cannot
// be read raises an error naming the attribute, instead of a default.

#include "core/culture/culture.h"
#include "core/xml/xml_element.h"
#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerka::settings {

using xml::XmlElement;

// An opaque colour, 0xAARRGGBB with AA = 0xFF.
using Colour = uint32_t;

// A window handle as the caller wrote it; 0 names no window.
using platform::WindowHandle;

namespace StrictValue {

// "true" or "false" in any letter case, white space around allowed.
bool Boolean(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);

// Culture-independent: a point for decimals, commas grouping the integer
// part, an exponent, or the words NaN, Infinity and -Infinity.
double Double(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);
float Float(const XmlElement& element, std::u16string_view attributeName, std::u16string_view defaultText);

// A decimal signed 32-bit number made opaque (top eight bits set).
Colour OpaqueColour(const XmlElement& element, std::u16string_view attributeName);

// A decimal signed number that must fit a pointer of `pointerBits` bits.
WindowHandle Window(const XmlElement& element, std::u16string_view attributeName, int pointerBits);

// The file name base, refused with "File name has invalid character(s)."
// when it holds a character that a Windows file name may not.
std::u16string FileNameBase(const XmlElement& element);

}  // namespace StrictValue

// "SaveFolder": absent for the clipboard words, which also choose the layout.
struct SaveTarget {
    std::optional<std::u16string> saveFolder;
    bool clipboardHorizontal = false;
};
SaveTarget ReadSaveTarget(const XmlElement& element);

}  // namespace zerka::settings
