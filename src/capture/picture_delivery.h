#pragma once
// The common end of every capture: one picture saved as PNG with its report
// beside it, or copied to the clipboard.

#include "capture/delivery_outputs.h"
#include "core/image/image.h"
#include "platform/platform.h"

#include <optional>
#include <string>

namespace zerka::capture {

// With a path base: creates `folder` with its parents, writes `pathBase`.png
// and, with `writeTexts`, the combined report as `pathBase`.txt (after the
// picture, so a failed picture leaves no report). Without one: copies the
// picture and report to the clipboard and confirms it when asked. Never
// replaces a file; raises what failed.
void DeliverPicture(const platform::Services& services, platform::WindowHandle owner, const image::Image& picture,
                    const std::u16string& folder, const std::optional<std::u16string>& pathBase,
                    const ReportOutput& report, const ClipboardOutput& clipboard);

}  // namespace zerka::capture
