#pragma once
// The system's font and colour choosers, shown modal over `owner`: what the
// user confirmed, none when they cancelled.

#include <windows.h>

#include <array>
#include <optional>

namespace zerka::win32 {

struct FontChoice {
    LOGFONTW font;
    int pointSizeTenths;  // 0 when the chooser gives none
};

// Starts from `current`, shows the effects (text colour among them) in
// `textColour`, and lists the screen's fonts.
std::optional<FontChoice> ChooseFontFrom(HWND owner, const LOGFONTW& current, COLORREF textColour);

// The sixteen custom colours a colour chooser offers and the user may change;
// each user of a chooser keeps its own.
using CustomColours = std::array<COLORREF, 16>;
CustomColours WhiteCustomColours();

std::optional<COLORREF> ChooseColourFrom(HWND owner, COLORREF current, CustomColours& customColours);

}  // namespace zerka::win32
