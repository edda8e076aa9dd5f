#pragma once
// The note window's layout: its sizes at 96 DPI, the strip's buttons (what
// each does and how it looks) and where everything goes at a DPI.

#include <windows.h>

#include <array>
#include <cstddef>

namespace zerka::win32 {

enum class NoteAction { Font, TextColour, BackColour, Fit, Accept, Cancel, Delete };

struct NoteButtonSpec {
    NoteAction action;
    int left;  // in the 196-pixel-wide strip
    bool followsRightEdge;
    const char16_t* label;
    const char16_t* fontFace;
    float fontPoints;
    bool bold;
    bool ownerDrawn;  // a push button shows neither a back nor a text colour
    COLORREF textColour;
    COLORREF backColour;  // COLOR_BTNFACE's colour where the face stays themed
};

constexpr size_t kNoteButtonCount = 7;
// In tab order, after the text box.
extern const std::array<NoteButtonSpec, kNoteButtonCount> kNoteButtons;

// The window's client size when it is built, and its minimum window size, at `dpi`.
SIZE NoteClientSizeAt(int dpi);
SIZE NoteMinimumWindowSizeAt(int dpi);

// Where the controls go at `dpi` in a client area of `client`: the buttons
// of the strip left to right (font, text colour, back colour, fit, accept,
// cancel, delete; the last three follow the right edge) and the text box
// filling the rest.
struct NoteLayout {
    RECT textBox;
    std::array<RECT, kNoteButtonCount> buttons;
};
NoteLayout NoteLayoutAt(int dpi, SIZE client);

}  // namespace zerka::win32
