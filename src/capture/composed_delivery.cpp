#include "capture/composed_delivery.h"

#include "capture/picture_delivery.h"
#include "capture/placeholders.h"
#include "capture/run_files.h"

namespace zerka::capture {

void ComposedDelivery::Deliver(const ChartDeliveryContext& context) {
    const platform::Services& services = context.services;
    const settings::ChartCaptureSetting& setting = context.setting;
    const image::Image canvas = canvas_.Finish();
    const bool hasCanvas = canvas.Width() > 0 && canvas.Height() > 0;
    std::optional<std::u16string> pathBase;
    if (context.folder) {
        const auto baseWith = [&](const std::u16string& suffix) {
            return *ReplacePlaceholders(services.shell, JoinPath(*context.folder, context.stem + suffix),
                                        context.firstSymbol, u"");
        };
        if (hasCanvas) {
            RunPaths::Naming naming;
            naming.pictures = 1;
            naming.pictureBase = [&](size_t, const std::u16string& suffix) { return baseWith(suffix); };
            if (context.report.writeTexts) naming.reportBase = baseWith;
            pathBase = RunPaths(services.files, naming).PictureBase(0);
        } else {
            pathBase = baseWith(u"");  // nothing is written, so no name is taken
        }
    }
    if (hasCanvas) {
        DeliverPicture(services, context.owner, canvas, context.folder.value_or(u""), pathBase, png_, context.report,
                       ClipboardOutput{setting.ClipboardHorizontal, setting.ShowImageCopiedToClipboardMessage});
    }
    OpenWithApplication(services.shell, services.files, services.messageBoxes, context.owner, pathBase,
                        OpenSettingsOf(setting), -1);
}

}  // namespace zerka::capture
