#pragma once
// How a chart capture keeps its pictures while it captures and what it does
// with them afterwards: one kind per save mode, chosen once per run.

#include "capture/delivery_outputs.h"
#include "capture/open_with_application.h"
#include "core/image/image.h"
#include "platform/platform.h"
#include "settings/capture_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zerka::capture {

// What every delivery of a chart run needs once its charts are captured.
struct ChartDeliveryContext {
    const platform::Services& services;
    platform::WindowHandle owner;
    const settings::ChartCaptureSetting& setting;
    const std::optional<std::u16string>& folder;  // placeholders expanded; none: the clipboard
    const std::u16string& stem;                   // the file name base and the time stamp
    const std::u16string& firstSymbol;
    ReportOutput report;
};

class ChartDelivery {
public:
    virtual ~ChartDelivery() = default;
    // A width x height picture for the next screen copy, which overwrites all
    // of its pixels.
    virtual image::Image Blank(int32_t width, int32_t height) = 0;
    // The likely size of the next screen copy, so its blank may be made ahead.
    virtual void ExpectCopy(int32_t width, int32_t height) = 0;
    // The next picture in Target order, described; `copyNext` when the next
    // Target is copied from the screen.
    virtual void Add(image::Image picture, bool copyNext) = 0;
    // Saves or copies what was added; raises what failed.
    virtual void Deliver(const ChartDeliveryContext& context) = 0;
};

inline OpenSettings OpenSettingsOf(const settings::CaptureSettingCommon& setting) {
    return OpenSettings{setting.OpenImageAfterCapture, setting.ImageAppPath, setting.TextAppPath};
}

}  // namespace zerka::capture
