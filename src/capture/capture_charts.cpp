#include "capture/capture_charts.h"

#include "capture/background_png_encoder.h"
#include "capture/capture_messages.h"
#include "capture/clipboard_delivery.h"
#include "capture/composing_canvas.h"
#include "capture/description.h"
#include "capture/description_date.h"
#include "capture/open_with_application.h"
#include "capture/picture_delivery.h"
#include "capture/picture_file.h"
#include "capture/placeholders.h"
#include "capture/pointer_restorer.h"
#include "capture/report.h"
#include "capture/run_files.h"
#include "capture/window_capture.h"
#include "core/image/png_writer.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "host/guards.h"
#include "settings/capture_settings.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zerka::capture {

namespace {

using settings::ChartCaptureSetting;
using settings::SaveMode;

// The description area lies this far inside the picture's left and top edges.
constexpr int32_t kDescriptionInset = 2;
// Lets a clipboard viewer take each picture of a horizontal copy in turn.
constexpr uint32_t kPauseBeforeHorizontalCopy = 250;

std::u16string Decimal(size_t number) { return text::AsciiToUtf16(std::to_string(number)); }

bool FromScreen(const ChartCaptureSetting::Target& target) { return target.PictureFile.empty(); }

OpenSettings OpenSettingsOf(const settings::CaptureSettingCommon& setting) {
    return OpenSettings{setting.OpenImageAfterCapture, setting.ImageAppPath, setting.TextAppPath};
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
        switch (setting_.SaveMode) {
            case SaveMode::OneFilePerChart:
                encoder_.emplace([png = png_](const image::Image& picture) { return image::EncodePng(picture, png); });
                break;
            case SaveMode::SingleFileVertical: canvas_.emplace(CanvasLayout::Stacked, setting_.Targets.size()); break;
            case SaveMode::SingleFileLeftToRightTopToBottom:
                canvas_.emplace(CanvasLayout::Grid, setting_.Targets.size());
                break;
        }
        blankPicture_ = [this](int32_t width, int32_t height) {
            if (encoder_) return encoder_->Blank(width, height);
            return canvas_ ? canvas_->Blank(width, height) : image::Image(width, height);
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
            if (encoder_ && !setting_.Targets.empty() && FromScreen(setting_.Targets.front())) {
                PrepareFirstBlank(setting_.Targets.front().Window);
            }
            for (const ChartCaptureSetting::Target& target : setting_.Targets) CaptureTarget(target);
        });
        if (!captured) ReleasePictures();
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
    void PrepareFirstBlank(platform::WindowHandle drawArea) {
        platform::Windows& windows = services_.windows;
        const platform::Rect area = windows.ClientRect(windows.Parent(windows.Parent(drawArea)));
        const int64_t width = int64_t(area.right) - area.left, height = int64_t(area.bottom) - area.top;
        if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
            encoder_->PrepareBlank(static_cast<int32_t>(width), static_cast<int32_t>(height));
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
        if (canvas_) {
            canvas_->Add(std::move(picture));
            return;
        }
        pictures_.push_back(std::move(picture));
        if (!encoder_) return;
        // Charts of one terminal are maximised to the same size, so the next
        // one most likely needs a picture of this one's.
        const image::Image& last = pictures_.back();
        const size_t next = pictures_.size();
        if (next < setting_.Targets.size() && FromScreen(setting_.Targets[next])) {
            encoder_->PrepareBlank(last.Width(), last.Height());
        }
        encoder_->Add(last);
    }

    void ReleasePictures() {
        encoder_.reset();  // first: its worker may be reading a picture
        canvas_.reset();
        pictures_.clear();
        pictures_.shrink_to_fit();
    }

    bool DeliveryPhase() {
        bool delivered = false;
        host::GuardPhase(services_.messageBoxes, kChartSaveFailureText, owner_, [&] { delivered = Deliver(); });
        return delivered;
    }

    bool Deliver() {
        const std::optional<std::u16string> folder =
            ReplacePlaceholders(services_.shell, setting_.SaveFolder, firstSymbol_, u"");
        const std::u16string stem = setting_.FileNameBase + FileTimeStamp(captureTime_);
        switch (setting_.SaveMode) {
            case SaveMode::OneFilePerChart:
                if (folder) {
                    SaveEachChart(*encoder_, *folder, stem);
                } else {
                    CopyEachChart(*encoder_);
                }
                return true;
            case SaveMode::SingleFileVertical:
            case SaveMode::SingleFileLeftToRightTopToBottom:
                DeliverComposed(canvas_->Finish(), folder, stem);
                return true;
        }
        return false;
    }

    void SaveEachChart(BackgroundPngEncoder& encoder, const std::u16string& folder, const std::u16string& stem) {
        const std::vector<ChartCaptureSetting::Target>& targets = setting_.Targets;
        const auto imageBase = [&](size_t i, const std::u16string& suffix) {
            return *ReplacePlaceholders(services_.shell, JoinPath(folder, stem + suffix), targets[i].Symbol,
                                        targets[i].TimeframeText);
        };
        const auto picturePath = [&](size_t i, const std::u16string& suffix) {
            return imageBase(i, suffix) + u"-" + Decimal(i + 1) + u".png";
        };
        const auto reportPath = [&](const std::u16string& suffix) {
            return *ReplacePlaceholders(services_.shell, JoinPath(folder, stem + suffix), targets.back().Symbol, u"") +
                   u".txt";
        };
        const bool writeReport = format_.WriteTexts() && !pictures_.empty();
        const std::u16string suffix = FreeRunSuffix(services_.files, [&](const std::u16string& candidate) {
            std::vector<std::u16string> paths;
            for (size_t i = 0; i < pictures_.size(); ++i) paths.push_back(picturePath(i, candidate));
            if (writeReport) paths.push_back(reportPath(candidate));
            return paths;
        });

        for (size_t i = 0; i < pictures_.size(); ++i) {
            services_.files.CreateFolders(folder);
            services_.files.WriteNewFile(picturePath(i, suffix), encoder.Take(i));
            if (writeReport && i + 1 == pictures_.size()) {
                services_.files.WriteNewFile(
                    reportPath(suffix), ReportFileBytes(ChartCapture::CombineReports(cursorText_, report_->Text())));
            }
            OpenWithApplication(services_.shell, services_.files, services_.messageBoxes, owner_, imageBase(i, suffix),
                                OpenSettingsOf(setting_), static_cast<int32_t>(i + 1));
        }
    }

    void CopyEachChart(BackgroundPngEncoder& encoder) {
        for (size_t i = 0; i < pictures_.size(); ++i) {
            if (setting_.ClipboardHorizontal) services_.pump.Sleep(kPauseBeforeHorizontalCopy);
            CopyToClipboard(services_.clipboard, services_.pump, pictures_[i], encoder.Take(i),
                            ReportOutput{cursorText_, report_->Text(), format_.WriteTexts()},
                            ClipboardOutput{setting_.ClipboardHorizontal, setting_.ShowImageCopiedToClipboardMessage});
        }
        if (setting_.ShowImageCopiedToClipboardMessage) ShowCopiedToClipboardMessage(services_.messageBoxes, owner_);
    }

    void DeliverComposed(const image::Image& canvas, const std::optional<std::u16string>& folder,
                         const std::u16string& stem) {
        const bool hasCanvas = canvas.Width() > 0 && canvas.Height() > 0;
        std::optional<std::u16string> pathBase;
        if (folder) {
            const auto baseWith = [&](const std::u16string& suffix) {
                return *ReplacePlaceholders(services_.shell, JoinPath(*folder, stem + suffix), firstSymbol_, u"");
            };
            const std::u16string suffix = FreeRunSuffix(services_.files, [&](const std::u16string& candidate) {
                std::vector<std::u16string> paths;
                if (!hasCanvas) return paths;
                paths.push_back(baseWith(candidate) + u".png");
                if (format_.WriteTexts()) paths.push_back(baseWith(candidate) + u".txt");
                return paths;
            });
            pathBase = baseWith(suffix);
        }
        if (hasCanvas) {
            DeliverPicture(services_, owner_, canvas, folder.value_or(u""), pathBase, png_,
                           ReportOutput{cursorText_, report_->Text(), format_.WriteTexts()},
                           ClipboardOutput{setting_.ClipboardHorizontal, setting_.ShowImageCopiedToClipboardMessage});
        }
        OpenWithApplication(services_.shell, services_.files, services_.messageBoxes, owner_, pathBase,
                            OpenSettingsOf(setting_), -1);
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
    std::deque<image::Image> pictures_;            // of the runs that deliver each chart apart, read in place
    std::optional<ComposingCanvas> canvas_;        // of the runs that deliver one picture
    std::optional<BackgroundPngEncoder> encoder_;  // after the pictures: it goes first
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
