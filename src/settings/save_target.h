#pragma once
// Where a capture is saved, and under which file name base.

#include "core/xml/xml_element.h"

#include <optional>
#include <string>

namespace zerka::settings {

using xml::XmlElement;

// The file name base, refused with "File name has invalid character(s)."
// when it holds a character that a Windows file name may not.
std::u16string FileNameBase(const XmlElement& element);

// "SaveFolder": absent for the clipboard words, which also choose the layout.
struct SaveTarget {
    std::optional<std::u16string> saveFolder;
    bool clipboardHorizontal = false;
};
SaveTarget ReadSaveTarget(const XmlElement& element);

}  // namespace zerka::settings
