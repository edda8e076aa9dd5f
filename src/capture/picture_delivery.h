#pragma once
// The common end of every capture: one picture saved as PNG with its report
// beside it, or copied to the clipboard.

#include "capture/delivery_outputs.h"
#include "core/image/image.h"
#include "core/image/png_writer.h"
#include "platform/platform.h"
#include "settings/capture_settings.h"

#include <optional>
#include <string>

namespace zerka::capture {

// How a capture's pictures are encoded: on the services' workers, in the
// form the document asks for.
image::PngOptions PngOptionsFor(const platform::Services& services, const settings::CaptureSettingCommon& setting);

// With a path base: creates `folder` with its parents, writes `pathBase`.png
// and, with `writeTexts`, the combined report as `pathBase`.txt (after the
// picture, so a failed picture leaves no report). Without one: copies the
// picture and report to the clipboard and confirms it when asked. Never
// replaces a file; raises what failed.
void DeliverPicture(const platform::Services& services, platform::WindowHandle owner, const image::Image& picture,
                    const std::u16string& folder, const std::optional<std::u16string>& pathBase,
                    const image::PngOptions& png, const ReportOutput& report, const ClipboardOutput& clipboard);

}  // namespace zerka::capture
