#include "capture/capture_charts.h"

#include "capture/capture_messages.h"
#include "capture/chart_delivery.h"
#include "capture/composed_delivery.h"
#include "capture/description.h"
#include "capture/description_date.h"
#include "capture/each_chart_delivery.h"
#include "capture/picture_delivery.h"
#include "capture/picture_file.h"
#include "capture/placeholders.h"
#include "capture/pointer_restorer.h"
#include "capture/report.h"
#include "capture/run_files.h"
#include "capture/window_capture.h"
#include "core/xml/xml_reader.h"
#include "host/guards.h"
#include "settings/capture_settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zerka::capture {

namespace {

using settings::ChartCaptureSetting;
using settings::SaveMode;

// The description area lies this far inside the picture's left and top edges.
constexpr int32_t kDescriptionInset = 2;

bool FromScreen(const ChartCaptureSetting::Target& target) { return target.PictureFile.empty(); }

// The one place the save mode is decided; none for a mode no name has, which
// delivers nothing.
std::unique_ptr<ChartDelivery> DeliveryFor(const ChartCaptureSetting& setting, const image::PngOptions& png) {
    switch (setting.SaveMode) {
        case SaveMode::OneFilePerChart: return std::make_unique<EachChartDelivery>(png);
        case SaveMode::SingleFileVertical:
            return std::make_unique<ComposedDelivery>(CanvasLayout::Stacked, setting.Targets.size(), png);
        case SaveMode::SingleFileLeftToRightTopToBottom:
            return std::make_unique<ComposedDelivery>(CanvasLayout::Grid, setting.Targets.size(), png);
    }
    return nullptr;
}

// One run of the command from the end of reading its document: the capture
// phase, then the delivery phase, each behind its own failure box.
class ChartCaptureRun {
public:
    ChartCaptureRun(const platform::Services& services, const settings::ReportFormat& format, const Culture& culture,
                    const ChartCaptureSetting& setting, std::u16string descriptionDate)
        : services_(services),
          format_(format),
          culture_(culture),
          setting_(setting),
          descriptionDate_(std::move(descriptionDate)),
          png_(PngOptionsFor(services, setting)) {
        for (const ChartCaptureSetting::Target& target : setting_.Targets)
            usesScreen_ = usesScreen_ || FromScreen(target);
        // Only a copy of the screen could show the pointer.
        if (usesScreen_) rememberedPointer_ = services_.cursor.Position();
        captureTime_ = services_.clock.LocalNow();
        if (!setting_.Targets.empty()) firstSymbol_ = setting_.Targets.front().Symbol;
        cursorText_ = CursorText(format_, setting_.CursorTime, culture_);
        owner_ = setting_.Targets.empty() ? 0 : services_.windows.Root(setting_.Targets.front().Window);
        delivery_ = DeliveryFor(setting_, png_);
        blankPicture_ = [this](int32_t width, int32_t height) {
            return delivery_ ? delivery_->Blank(width, height) : image::Image(width, height);
        };
    }

    bool Run() { return CapturePhase() && DeliveryPhase(); }

private:
    bool CapturePhase() {
        std::optional<PointerRestorer> pointer;
        if (rememberedPointer_) pointer.emplace(services_.cursor, *rememberedPointer_);
        const bool captured = host::GuardPhase(services_.messageBoxes, kCaptureFailureText, owner_, [&] {
            if (pointer) services_.cursor.MoveTo(platform::Point{0, 0});
            report_.emplace(format_, culture_, setting_);
            if (delivery_ && !setting_.Targets.empty() && FromScreen(setting_.Targets.front())) {
                ExpectFirstCopy(setting_.Targets.front().Window);
            }
            for (const ChartCaptureSetting::Target& target : setting_.Targets) CaptureTarget(target);
        });
        if (!captured) delivery_.reset();
        return captured;
    }

    void CaptureTarget(const ChartCaptureSetting::Target& target) {
        if (!FromScreen(target)) {
            Keep(target, ReadPictureFile(services_, target.PictureFile, setting_.PictureFileWait));
            return;
        }
        WindowCaptureOptions options;
        options.maximize = true;
        options.forceRedraw = setting_.ForceRedrawAfterChartSizeChanged;
        options.waitAfterMaximizeMs = setting_.WaitAfterChartSizeChanged;
        CaptureWindowImage(services_, target.Window, options, blankPicture_,
                           [&](image::Image picture) { Keep(target, std::move(picture)); });
    }

    // A maximised chart fills the terminal's chart area, its frame's parent,
    // so that is the likely size of the first picture.
    void ExpectFirstCopy(platform::WindowHandle drawArea) {
        platform::Windows& windows = services_.windows;
        const platform::Rect area = windows.ClientRect(windows.Parent(windows.Parent(drawArea)));
        const int64_t width = int64_t(area.right) - area.left, height = int64_t(area.bottom) - area.top;
        if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
            delivery_->ExpectCopy(static_cast<int32_t>(width), static_cast<int32_t>(height));
        }
    }

    // Runs while the chart is still maximised: its encoding may start before the restore.
    void Keep(const ChartCaptureSetting::Target& target, image::Image picture) {
        report_->AppendTarget(target);
        if (setting_.PrintDescription) {
            const platform::Rect area = DescriptionArea(kDescriptionInset, kDescriptionInset, picture.Width(),
                                                        MainAreaHeight(target.ChartAreaHeight, picture.Height()));
            const DescriptionStyle style{
                platform::FontSpec{setting_.ChartDescriptionFontName, setting_.ChartDescriptionFontSize, true},
                setting_.ChartDescriptionColor, target.Background};
            DrawChartDescription(services_.text, picture, descriptionDate_ + u" " + target.TimeframeText, style, area);
        }
        const size_t next = ++kept_;
        if (delivery_) {
            delivery_->Add(std::move(picture), next < setting_.Targets.size() && FromScreen(setting_.Targets[next]));
        }
    }

    bool DeliveryPhase() {
        bool delivered = false;
        host::GuardPhase(services_.messageBoxes, kChartSaveFailureText, owner_, [&] {
            const std::optional<std::u16string> folder =
                ReplacePlaceholders(services_.shell, setting_.SaveFolder, firstSymbol_, u"");
            const std::u16string stem = setting_.FileNameBase + FileTimeStamp(captureTime_);
            if (!delivery_) return;
            delivery_->Deliver(ChartDeliveryContext{services_, owner_, setting_, folder, stem, firstSymbol_,
                                                    ReportOutput{cursorText_, report_->Text(), format_.WriteTexts()}});
            delivered = true;
        });
        return delivered;
    }

    const platform::Services& services_;
    const settings::ReportFormat& format_;
    const Culture& culture_;
    const ChartCaptureSetting& setting_;
    const std::u16string descriptionDate_;
    const image::PngOptions png_;
    bool usesScreen_ = false;
    std::optional<platform::Point> rememberedPointer_;  // when a chart is copied from the screen
    DateTime captureTime_;
    std::u16string firstSymbol_;
    std::u16string cursorText_;
    platform::WindowHandle owner_ = 0;
    std::optional<ChartReportDocument> report_;
    size_t kept_ = 0;
    std::unique_ptr<ChartDelivery> delivery_;  // none for an unknown save mode
    BlankPictureSource blankPicture_;
};

}  // namespace

bool CaptureCharts(const platform::Services& services, const settings::ReportFormat& format,
                   std::u16string_view settingsXml) {
    const Culture culture = services.regional.CurrentCulture();
    const std::optional<ChartCaptureSetting> setting =
        ChartCaptureSetting::FromXml(xml::ParseDocument(settingsXml), settings::ReadOptions{culture});
    if (!setting) return false;
    std::optional<std::u16string> descriptionDate =
        DescriptionDateFor(services, *setting, format.DateFormatText(), culture);
    if (!descriptionDate) return false;
    ChartCaptureRun run(services, format, culture, *setting, std::move(*descriptionDate));
    return run.Run();
}

int32_t CaptureChartsCommand(const platform::Services& services, settings::ReportFormatStore& formats,
                             const host::HandlerArgs& args) {
    const settings::ReportFormat format = formats.ForClient(args.clientHandle);
    return CaptureCharts(services, format, host::InputText(args.s1)) ? 0 : -1;
}

}  // namespace zerka::capture
