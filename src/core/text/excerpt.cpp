#include "core/text/excerpt.h"

#include "core/text/utf.h"

namespace zerka::text {

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";  // U+2026 in UTF-8

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string Excerpt(std::u16string_view value, size_t characters) {
    size_t end = 0;
    for (size_t counted = 0; counted < characters && end < value.size(); ++counted) {
        const bool pair = IsHighSurrogate(value[end]) && end + 1 < value.size() && IsLowSurrogate(value[end + 1]);
        end += pair ? 2 : 1;
    }
    if (end == value.size()) return Utf16ToUtf8(value);
    return Utf16ToUtf8(value.substr(0, end)) + kEllipsis;
}

std::string QuotedExcerpt(std::u16string_view value, size_t characters) {
    return "\"" + Excerpt(value, characters) + "\"";
}

std::string QuotedPath(std::u16string_view path) { return QuotedExcerpt(path, kPathExcerptCharacters); }

}  // namespace zerka::text
