#include "settings/save_target.h"

#include "core/error.h"
#include "core/text/ascii_case.h"
#include "core/xml/xml_attributes.h"

#include <string_view>

namespace zerka::settings {

std::u16string FileNameBase(const XmlElement& element) {
    std::u16string value = xml::GetString(element, u"FileNameBase", u"ZerkaCapture-");
    for (char16_t c : value) {
        if (c < 0x20 || std::u16string_view(u"\"<>|:*?\\/").find(c) != std::u16string_view::npos) {
            throw ArgumentError("File name has invalid character(s).");
        }
    }
    return value;
}

SaveTarget ReadSaveTarget(const XmlElement& element) {
    std::u16string value = xml::GetString(element, u"SaveFolder", u"{Desktop}");
    if (text::EqualsIgnoringAsciiCase(value, u"{Clipboard}")) return {std::nullopt, false};
    if (text::EqualsIgnoringAsciiCase(value, u"{ClipboardH}")) return {std::nullopt, true};
    return {std::move(value), false};
}

}  // namespace zerka::settings
