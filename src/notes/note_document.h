#pragma once
// The note document both note commands read from `s1`: one element named
// "EditMultilineText" with the note's geometry, colours, font and text.

#include "core/culture/culture.h"
#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerka::notes {

// The largest font the note window can show: its pixel height still fits a
// window at any common display scale.
inline constexpr float kMaximumFontPoints = 16384.0f;

struct NoteDocument {
    std::u16string ImageDirectory;
    int32_t X = -1;
    int32_t Y = -1;
    int32_t Width = -1;
    int32_t Height = -1;
    uint32_t TextColor = 0;   // opaque 0xAARRGGBB
    uint32_t Background = 0;  // opaque 0xAARRGGBB
    platform::WindowHandle Window = 0;
    int32_t Anchor = 8;
    platform::NoteFont Font;
    std::u16string UserText;  // decoded
};

// None when the document is refused: another root name, a blank
// ImageDirectory, X or Y below 0, Width or Height not above 0, tested in that
// order before anything else is read. Raises for text that is not XML, a
// UserText that is not Base64, and a font size that no font can have.
std::optional<NoteDocument> ReadNoteDocument(std::u16string_view text, const Culture& culture);

}  // namespace zerka::notes
