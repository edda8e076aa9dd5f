#include "platform/win32/win32_platform.h"

namespace zerka::win32 {

platform::Services Win32Platform::Services() {
    return {windows, pump, screen, cursor, clock, files, clipboard, shell, messageBoxes, text, dialogs, regional,
            noteEditor, workers};
}

}  // namespace zerka::win32
