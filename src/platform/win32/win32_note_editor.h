#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32NoteEditor : public platform::NoteEditor {
public:
    platform::Point ClientToScreen(platform::WindowHandle window, platform::Point point) override;
    platform::Point ScreenToClient(platform::WindowHandle window, platform::Point point) override;
    platform::Rect DisplayBounds(platform::Point screenPoint) override;
    platform::NoteResult Edit(const platform::NoteRequest& request) override;
    platform::NoteResult Render(const platform::NoteRequest& request) override;
};

}  // namespace zerka::win32
