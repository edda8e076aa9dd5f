#include "capture/each_chart_delivery.h"

#include "capture/clipboard_delivery.h"
#include "capture/placeholders.h"
#include "capture/report.h"
#include "capture/run_files.h"

namespace zerka::capture {

namespace {

// Lets a clipboard viewer take each picture of a horizontal copy in turn.
constexpr uint32_t kPauseBeforeHorizontalCopy = 250;

}  // namespace

EachChartDelivery::EachChartDelivery(const image::PngOptions& png)
    : encoder_(*png.workers, [png](const image::Image& picture, concurrency::Workers& workers) {
          image::PngOptions options = png;
          options.workers = &workers;
          return image::EncodePng(picture, options);
      }) {}

void EachChartDelivery::Add(image::Image picture, bool copyNext) {
    pictures_.push_back(std::move(picture));
    // Charts of one terminal are maximised to the same size, so the next
    // one most likely needs a picture of this one's; asked for before the
    // encoding, which the worker would otherwise do first.
    const image::Image& last = pictures_.back();
    if (copyNext) encoder_.PrepareBlank(last.Width(), last.Height());
    encoder_.Add(last);
}

void EachChartDelivery::Deliver(const ChartDeliveryContext& context) {
    if (context.folder) {
        Save(context, *context.folder);
    } else {
        Copy(context);
    }
}

void EachChartDelivery::Save(const ChartDeliveryContext& context, const std::u16string& folder) {
    const platform::Services& services = context.services;
    const auto& targets = context.setting.Targets;
    RunPaths::Naming naming;
    naming.pictures = pictures_.size();
    naming.numbered = true;
    naming.pictureBase = [&](size_t i, const std::u16string& suffix) {
        return *ReplacePlaceholders(services.shell, JoinPath(folder, context.stem + suffix), targets[i].Symbol,
                                    targets[i].TimeframeText);
    };
    // One report for the run, named after the last chart.
    if (context.report.writeTexts && !pictures_.empty()) {
        naming.reportBase = [&](const std::u16string& suffix) {
            return *ReplacePlaceholders(services.shell, JoinPath(folder, context.stem + suffix), targets.back().Symbol,
                                        u"");
        };
    }
    const RunPaths paths(services.files, naming);
    for (size_t i = 0; i < pictures_.size(); ++i) {
        services.files.CreateFolders(folder);
        services.files.WriteNewFile(paths.Picture(i), encoder_.Take(i));
        if (paths.Report() && i + 1 == pictures_.size()) {
            services.files.WriteNewFile(*paths.Report(), ReportFileBytes(ChartCapture::CombineReports(
                                                             context.report.cursorText, context.report.document)));
        }
        OpenWithApplication(services.shell, services.files, services.messageBoxes, context.owner, paths.PictureBase(i),
                            OpenSettingsOf(context.setting), paths.Number(i));
    }
}

void EachChartDelivery::Copy(const ChartDeliveryContext& context) {
    const platform::Services& services = context.services;
    const settings::ChartCaptureSetting& setting = context.setting;
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (setting.ClipboardHorizontal) services.pump.Sleep(kPauseBeforeHorizontalCopy);
        CopyToClipboard(services.clipboard, services.pump, pictures_[i], encoder_.Take(i), context.report,
                        ClipboardOutput{setting.ClipboardHorizontal, setting.ShowImageCopiedToClipboardMessage});
    }
    if (setting.ShowImageCopiedToClipboardMessage) ShowCopiedToClipboardMessage(services.messageBoxes, context.owner);
}

}  // namespace zerka::capture
