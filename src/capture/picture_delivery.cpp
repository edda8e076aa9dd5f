#include "capture/picture_delivery.h"

#include "capture/clipboard_delivery.h"
#include "capture/report.h"
#include "capture/run_files.h"
#include "core/image/png_writer.h"

namespace zerka::capture {

image::PngOptions PngOptionsFor(const platform::Services& services, const settings::CaptureSettingCommon& setting) {
    image::PngOptions options;
    options.reduceColours = setting.PngColourReduction;
    options.workers = &services.workers;
    return options;
}

void DeliverPicture(const platform::Services& services, platform::WindowHandle owner, const image::Image& picture,
                    const std::u16string& folder, const std::optional<std::u16string>& pathBase,
                    const image::PngOptions& png, const ReportOutput& report, const ClipboardOutput& clipboard) {
    if (pathBase) {
        services.files.CreateFolders(folder);
        services.files.WriteNewFile(*pathBase + u".png", image::EncodePng(picture, png));
        if (report.writeTexts) {
            services.files.WriteNewFile(
                *pathBase + u".txt", ReportFileBytes(ChartCapture::CombineReports(report.cursorText, report.document)));
        }
        return;
    }
    CopyToClipboard(services.clipboard, services.pump, picture, image::EncodePng(picture, png), report, clipboard);
    if (clipboard.showCopiedMessage) ShowCopiedToClipboardMessage(services.messageBoxes, owner);
}

}  // namespace zerka::capture
