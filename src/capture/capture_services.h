#pragma once
// The platform interfaces the capture commands reach the outside world
// through. The module owns the implementations; a run only borrows them.

#include "platform/platform.h"

namespace zerka::capture {

struct CaptureServices {
    platform::Windows& windows;
    platform::MessagePump& pump;
    platform::Screen& screen;
    platform::Cursor& cursor;
    platform::Clock& clock;
    platform::FileSystem& files;
    platform::Clipboard& clipboard;
    platform::Shell& shell;
    platform::MessageBoxes& messageBoxes;
    platform::TextDrawing& text;
    platform::Dialogs& dialogs;
    platform::Regional& regional;
};

}  // namespace zerka::capture
