#pragma once
// Turning a chart's drawing area into a picture of what the screen shows
// over its client area.

#include "platform/platform.h"
#include "core/image/image.h"

#include <cstdint>
#include <functional>

namespace zerka::capture {

// What happens to the chart's frame (the drawing area's parent) before the
// copy; its previous show state comes back on every path, also when the wait
// is refused.
struct WindowCaptureOptions {
    bool maximize = false;
    bool forceRedraw = false;          // once maximised, through a Left/Right keystroke pair
    uint32_t waitAfterMaximizeMs = 0;  // once maximised, for the chart to repaint
};

// The picture is the client size, at least 1 x 1, opaque where the screen
// was copied.
image::Image CaptureWindowImage(const platform::Services& services, platform::WindowHandle drawArea,
                                const WindowCaptureOptions& options);

// The same, taking the blank picture of the client size from `blankPicture`
// where the copy covers all of it, so a blank may hold any pixels, and
// handing the copied picture to `whileShown` before the frame gets its show
// state back, so its processing overlaps the restore.
using BlankPictureSource = std::function<image::Image(int32_t width, int32_t height)>;
using CopiedPictureSink = std::function<void(image::Image picture)>;
void CaptureWindowImage(const platform::Services& services, platform::WindowHandle drawArea,
                        const WindowCaptureOptions& options, const BlankPictureSource& blankPicture,
                        const CopiedPictureSink& whileShown);

}  // namespace zerka::capture
