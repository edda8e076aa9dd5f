#include "platform/win32/win32_note_layout.h"

#include "platform/win32/win32_modal.h"

#include <algorithm>

namespace zerka::win32 {

namespace {

// The layout at 96 DPI.
constexpr int kClientWidth = 196;
constexpr int kClientHeight = 125;
constexpr int kMinimumWindowWidth = 212;
constexpr int kMinimumWindowHeight = 50;
constexpr int kStripHeight = 24;
constexpr int kButtonSize = 24;

constexpr COLORREF kFuchsia = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGray = RGB(211, 211, 211);
constexpr COLORREF kDimGray = RGB(105, 105, 105);
constexpr COLORREF kCadetBlue = RGB(95, 158, 160);

}  // namespace

const std::array<NoteButtonSpec, kNoteButtonCount> kNoteButtons = {{
    {NoteAction::Font, 0, false, u"A", u"Comic Sans MS", 10.0f, false, false, 0, 0},
    {NoteAction::TextColour, 24, false, u"A", u"Arial", 9.75f, true, true, kFuchsia, CLR_INVALID},
    {NoteAction::BackColour, 48, false, u"A", u"Arial", 9.75f, true, true, CLR_INVALID, kFuchsia},
    {NoteAction::Fit, 72, false, u"\u25A1", u"Meiryo UI", 9.0f, false, false, 0, 0},
    {NoteAction::Accept, 107, true, u"\u2714", u"Arial", 8.0f, false, true, kWhite, kGreen},
    {NoteAction::Cancel, 131, true, u"\u2716", u"Arial", 8.0f, false, true, kLightGray, kDimGray},
    {NoteAction::Delete, 172, true, u"\uE107", u"Segoe UI Symbol", 10.0f, false, true, kWhite, kCadetBlue},
}};

SIZE NoteClientSizeAt(int dpi) { return {ScaleToDpi(kClientWidth, dpi), ScaleToDpi(kClientHeight, dpi)}; }

SIZE NoteMinimumWindowSizeAt(int dpi) {
    return {ScaleToDpi(kMinimumWindowWidth, dpi), ScaleToDpi(kMinimumWindowHeight, dpi)};
}

NoteLayout NoteLayoutAt(int dpi, SIZE client) {
    NoteLayout layout{};
    const int strip = ScaleToDpi(kStripHeight, dpi);
    const int button = ScaleToDpi(kButtonSize, dpi);
    layout.textBox = RECT{0, strip, client.cx, std::max<int>(strip, client.cy)};
    for (size_t i = 0; i < kNoteButtonCount; ++i) {
        const NoteButtonSpec& spec = kNoteButtons[i];
        const int left = spec.followsRightEdge ? client.cx - ScaleToDpi(kClientWidth - spec.left, dpi)
                                               : ScaleToDpi(spec.left, dpi);
        layout.buttons[i] = RECT{left, 0, left + button, button};
    }
    return layout;
}

}  // namespace zerka::win32
