#pragma once
// Putting a captured picture, with its report or its cursor date, on the
// clipboard.

#include "capture/delivery_outputs.h"
#include "core/image/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::capture {

// Normal mode: one entry with the picture (and its PNG bytes) and, with
// `writeTexts`, the text "CURSOR = <cursor>" CR LF CR LF (when there is a
// cursor text) followed by the report; up to 10 attempts 100 ms apart.
// Horizontal mode: with `writeTexts` and a cursor text, first an entry with
// the cursor text up to its first "-", 250 ms later the picture alone; each
// hand-over tries up to 11 times, 100 ms apart, and a failure ends the copy.
// Pending messages are processed before every attempt. Raises the last
// failure when it gives up. The confirmation is the caller's.
void CopyToClipboard(platform::Clipboard& clipboard, platform::MessagePump& pump, const image::Image& picture,
                     const std::vector<uint8_t>& png, const ReportOutput& report, const ClipboardOutput& output);

// The confirmation after a copy: no caption, OK only, no icon.
void ShowCopiedToClipboardMessage(platform::MessageBoxes& boxes, platform::WindowHandle owner);

}  // namespace zerka::capture
