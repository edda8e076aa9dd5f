#include "capture/capture_terminal.h"

#include "capture/capture_messages.h"
#include "capture/description.h"
#include "capture/description_date.h"
#include "capture/open_with_application.h"
#include "capture/picture_delivery.h"
#include "capture/placeholders.h"
#include "capture/pointer_restorer.h"
#include "capture/report.h"
#include "capture/run_files.h"
#include "capture/window_capture.h"
#include "core/xml/xml_reader.h"
#include "host/guards.h"
#include "settings/capture_settings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zerka::capture {

namespace {

using settings::TerminalCaptureSetting;

// A window's client rectangle with both corners in screen coordinates.
platform::Rect ClientRectOnScreen(platform::Windows& windows, platform::WindowHandle window) {
    const platform::Rect client = windows.ClientRect(window);
    const platform::Point topLeft = windows.ClientToScreen(window, platform::Point{client.left, client.top});
    const platform::Point bottomRight = windows.ClientToScreen(window, platform::Point{client.right, client.bottom});
    return platform::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Where the chart lies within the captured window's picture.
platform::Rect ChartDescriptionArea(platform::Windows& windows, const TerminalCaptureSetting& setting) {
    const platform::Rect chart = ClientRectOnScreen(windows, setting.ChartDescriptionWindow);
    const platform::Rect captured = ClientRectOnScreen(windows, setting.Window);
    const int64_t chartHeight = int64_t(chart.bottom) - chart.top;
    const int32_t clientHeight = static_cast<int32_t>(std::clamp<int64_t>(chartHeight, INT32_MIN, INT32_MAX));
    return DescriptionArea(int64_t(chart.left) - captured.left, int64_t(chart.top) - captured.top,
                           int64_t(chart.right) - captured.left, MainAreaHeight(setting.ChartAreaHeight, clientHeight));
}

class TerminalCaptureRun {
public:
    TerminalCaptureRun(const platform::Services& services, const settings::ReportFormat& format, const Culture& culture,
                       const TerminalCaptureSetting& setting, std::u16string descriptionDate)
        : services_(services),
          format_(format),
          culture_(culture),
          setting_(setting),
          descriptionDate_(std::move(descriptionDate)) {
        rememberedPointer_ = services_.cursor.Position();
        captureTime_ = services_.clock.LocalNow();
        owner_ = services_.windows.Root(setting_.Window);
    }

    bool Run() { return CapturePhase() && DeliveryPhase(); }

private:
    bool CapturePhase() {
        PointerRestorer pointer(services_.cursor, rememberedPointer_);
        const bool captured = host::GuardPhase(services_.messageBoxes, kCaptureFailureText, owner_, [&] {
            cursorText_ = CursorText(format_, setting_.CursorTime, culture_);
            report_ = TerminalReportDocument(format_, culture_, setting_);
            services_.cursor.MoveTo(platform::Point{0, 0});
            picture_ = CaptureWindowImage(services_, setting_.Window, WindowCaptureOptions{});
            if (setting_.PrintDescription) {
                const DescriptionStyle style{
                    platform::FontSpec{setting_.ChartDescriptionFontName, setting_.ChartDescriptionFontSize, true},
                    setting_.ChartDescriptionColor, setting_.Background};
                DrawChartDescription(services_.text, picture_, descriptionDate_, style,
                                     ChartDescriptionArea(services_.windows, setting_));
            }
        });
        if (!captured) picture_ = image::Image();
        return captured;
    }

    bool DeliveryPhase() {
        return host::GuardPhase(services_.messageBoxes, kTerminalSaveFailureText, owner_, [&] { Deliver(); });
    }

    void Deliver() {
        const std::optional<std::u16string> folder =
            ReplacePlaceholders(services_.shell, setting_.SaveFolder, setting_.Symbol, u"");
        const ReportOutput report{cursorText_, report_, format_.WriteTexts()};
        const ClipboardOutput clipboard{setting_.ClipboardHorizontal, setting_.ShowImageCopiedToClipboardMessage};
        if (!folder) {
            DeliverPicture(services_, owner_, picture_, u"", std::nullopt, PngOptionsFor(services_, setting_), report,
                           clipboard);
            return;
        }
        const std::u16string name = *ReplacePlaceholders(services_.shell, setting_.FileNameBase, setting_.Symbol, u"") +
                                    FileTimeStamp(captureTime_);
        const auto baseWith = [&](const std::u16string& suffix) { return JoinPath(*folder, name + suffix + u"-"); };
        RunPaths::Naming naming;
        naming.pictures = 1;
        naming.pictureBase = [&](size_t, const std::u16string& suffix) { return baseWith(suffix); };
        if (format_.WriteTexts()) naming.reportBase = baseWith;
        const std::u16string pathBase = RunPaths(services_.files, naming).PictureBase(0);
        DeliverPicture(services_, owner_, picture_, *folder, pathBase, PngOptionsFor(services_, setting_), report,
                       clipboard);
        OpenWithApplication(services_.shell, services_.files, services_.messageBoxes, owner_, pathBase,
                            OpenSettings{setting_.OpenImageAfterCapture, setting_.ImageAppPath, setting_.TextAppPath},
                            -1);
    }

    const platform::Services& services_;
    const settings::ReportFormat& format_;
    const Culture& culture_;
    const TerminalCaptureSetting& setting_;
    const std::u16string descriptionDate_;
    platform::Point rememberedPointer_;
    DateTime captureTime_;
    platform::WindowHandle owner_ = 0;
    std::u16string cursorText_;
    std::u16string report_;
    image::Image picture_;
};

}  // namespace

bool CaptureTerminal(const platform::Services& services, const settings::ReportFormat& format,
                     std::u16string_view settingsXml) {
    const Culture culture = services.regional.CurrentCulture();
    const std::optional<TerminalCaptureSetting> setting =
        TerminalCaptureSetting::FromXml(xml::ParseDocument(settingsXml), settings::ReadOptions{culture});
    if (!setting) return false;
    std::optional<std::u16string> descriptionDate =
        DescriptionDateFor(services, *setting, format.DateFormatText(), culture);
    if (!descriptionDate) return false;
    TerminalCaptureRun run(services, format, culture, *setting, std::move(*descriptionDate));
    return run.Run();
}

int32_t CaptureTerminalCommand(const platform::Services& services, settings::ReportFormatStore& formats,
                               const host::HandlerArgs& args) {
    const settings::ReportFormat format = formats.ForClient(args.clientHandle);
    return CaptureTerminal(services, format, host::InputText(args.s1)) ? 0 : -1;
}

}  // namespace zerka::capture
