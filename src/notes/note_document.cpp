#include "notes/note_document.h"

#include "core/culture/number_parsing.h"
#include "core/error.h"
#include "core/text/base64.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_attributes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zerka::notes {

namespace {

using xml::GetBool;
using xml::GetDouble;
using xml::GetInt32;
using xml::GetInt64;
using xml::GetString;
using xml::GetUInt32;

bool IsBlank(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsUnicodeWhiteSpace); }

float FontSizeOrThrow(double requested) {
    const float size = static_cast<float>(requested);
    if (!std::isfinite(size) || size <= 0 || size > kMaximumFontPoints) {
        throw ArgumentError("No font can be made with the size " + std::to_string(requested) +
                            " points: a font size must be greater than 0 and at most " +
                            std::to_string(static_cast<int>(kMaximumFontPoints)) + ".");
    }
    return size;
}

}  // namespace

std::optional<NoteDocument> ReadNoteDocument(std::u16string_view text, const Culture& culture) {
    const xml::XmlElement root = xml::ParseDocument(text);
    if (!root.name.Is(u"EditMultilineText")) return std::nullopt;

    NoteDocument note;
    note.ImageDirectory = GetString(root, u"ImageDirectory", u"");
    if (IsBlank(note.ImageDirectory)) return std::nullopt;
    note.X = GetInt32(root, u"X", -1, culture);
    if (note.X < 0) return std::nullopt;
    note.Y = GetInt32(root, u"Y", -1, culture);
    if (note.Y < 0) return std::nullopt;
    note.Width = GetInt32(root, u"Width", -1, culture);
    if (note.Width <= 0) return std::nullopt;
    note.Height = GetInt32(root, u"Height", -1, culture);
    if (note.Height <= 0) return std::nullopt;

    note.TextColor = GetUInt32(root, u"TextColor", 0xFF00FF, culture) | 0xFF000000u;
    note.Background = GetUInt32(root, u"Background", 0x00FFFF, culture) | 0xFF000000u;
    note.Window = static_cast<uint32_t>(GetInt64(root, u"Window", 0, culture));
    note.Anchor = GetInt32(root, u"Anchor", 8, culture);
    note.Font.family = GetString(root, u"Font", u"Arial");
    note.Font.sizePoints = FontSizeOrThrow(GetDouble(root, u"FontSize", 20.0, culture));
    note.Font.bold = GetBool(root, u"FontBold", false);
    note.Font.italic = GetBool(root, u"FontItalic", false);
    note.UserText = text::DecodeBase64Utf8(GetString(root, u"UserText", u""));
    return note;
}

}  // namespace zerka::notes
