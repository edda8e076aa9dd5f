// Any text through the value readers and codecs, and any double through the
// price formatter, under two regional settings.

#include "core/culture/number_formatting.h"
#include "core/culture/number_parsing.h"
#include "core/text/base64.h"
#include "core/text/utf.h"
#include "core/xml/xml_attributes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = zerka::text::Utf8ToUtf16(bytes);
    if (zerka::text::Utf8ToUtf16(zerka::text::Utf16ToUtf8(text)) != text) std::abort();

    if (auto decoded = zerka::text::DecodeBase64(text)) {
        if (zerka::text::DecodeBase64(zerka::text::Utf8ToUtf16(zerka::text::EncodeBase64(*decoded))) != decoded) {
            std::abort();
        }
    }

    zerka::Culture german;
    german.decimalSeparator = u",";
    german.groupSeparator = u"\u00A0";
    for (const zerka::Culture* culture : {&zerka::Culture::Invariant(), static_cast<const zerka::Culture*>(&german)}) {
        zerka::ParseDouble(text, *culture);
        zerka::ParseInteger(text, *culture, INT32_MIN, INT32_MAX);
    }
    zerka::ParseBooleanWord(text);
    zerka::xml::ParseDocumentDateTime(text);

    if (size >= sizeof(double) + 1) {
        double value;
        std::memcpy(&value, data, sizeof value);
        zerka::FormatFixed(value, data[sizeof value], german);
    }
    return 0;
}
