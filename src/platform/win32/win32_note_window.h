#pragma once
// The note editor window: a top-most, slightly transparent tool window
// without title bar, a strip of seven buttons over a borderless text box
// that shows the note exactly as it is rendered.

#include "platform/platform.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_note_layout.h"

#include <windows.h>

#include <memory>
#include <string>

namespace zerka::win32 {

struct NoteWindowState;

class NoteWindow {
public:
    // Builds the window hidden, with the note's text, font and colours and a
    // text area of `textArea` (the window's minimum size may keep it larger),
    // owned by `owner` when that is a window. Raises with the failed step.
    NoteWindow(const platform::NoteLook& look, SIZE textArea, HWND owner);
    ~NoteWindow();
    NoteWindow(const NoteWindow&) = delete;
    NoteWindow& operator=(const NoteWindow&) = delete;

    // The text area's top-left corner on screen; setting it moves the window.
    POINT TextBoxScreenLocation() const;
    void SetTextBoxScreenLocation(POINT location);

    // Fits the window into the screen, shows it modal until the user closes
    // it, and gives what they chose. An accepted note holds its image.
    platform::NoteOutcome ShowModal(const RECT& targetScreen);
    // Renders the note without ever showing the window, not even off the
    // screen: whatever watches the screen sees no trace of a rendering.
    void RenderUnseen();

    platform::NoteLook Look() const;
    // The rendered image; empty before a rendering.
    platform::NotePixels TakeImage();

    HWND Handle() const;

private:
    std::unique_ptr<NoteWindowState> state_;
};

}  // namespace zerka::win32
