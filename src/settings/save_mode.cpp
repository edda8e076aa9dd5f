#include "settings/save_mode.h"

#include "core/culture/number_parsing.h"
#include "core/error.h"
#include "core/text/excerpt.h"
#include "core/xml/xml_attributes.h"

namespace zerka::settings {

namespace {

[[noreturn]] void Refuse(std::u16string_view value, const char* why) {
    throw ArgumentError("The save mode " + text::QuotedExcerpt(value) + " " + why + ".");
}

}  // namespace

SaveMode ReadSaveMode(const xml::XmlElement& element) {
    // Read in place: a refused value may be millions of characters long.
    const std::u16string* given = xml::Given(element, u"SaveMode");
    const std::u16string_view written = given ? std::u16string_view(*given) : u"0";
    const std::u16string_view value = TrimUnicodeWhiteSpace(written);
    if (value.empty()) Refuse(written, "is empty");

    const char16_t first = value.front();
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') {
        const auto number = ParseInteger(value, Culture::Invariant(), INT32_MIN, INT32_MAX);
        if (number.status == ParseStatus::OutOfRange) {
            throw OverflowError("The save mode " + text::QuotedExcerpt(written) + " is out of range.");
        }
        if (number.ok()) return static_cast<SaveMode>(number.value);
    }

    struct Name {
        std::u16string_view name;
        SaveMode mode;
    };
    constexpr Name kNames[] = {
        {u"OneFilePerChart", SaveMode::OneFilePerChart},
        {u"SingleFileVertical", SaveMode::SingleFileVertical},
        {u"SingleFileLeftToRightTopToBottom", SaveMode::SingleFileLeftToRightTopToBottom},
    };
    int32_t combined = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(u',', start);
        const std::u16string_view piece =
            TrimUnicodeWhiteSpace(value.substr(start, comma == std::u16string_view::npos ? value.npos : comma - start));
        bool known = false;
        for (const Name& name : kNames) {
            if (piece == name.name) {
                combined |= static_cast<int32_t>(name.mode);
                known = true;
            }
        }
        if (!known)
            Refuse(written, "is not one of OneFilePerChart, SingleFileVertical, SingleFileLeftToRightTopToBottom");
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
    return static_cast<SaveMode>(combined);
}

}  // namespace zerka::settings
