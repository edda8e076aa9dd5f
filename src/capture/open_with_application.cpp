#include "capture/open_with_application.h"

#include "core/text/utf.h"
#include "host/guards.h"

namespace zerka::capture {

namespace {

constexpr std::u16string_view kOpenFailure =
    u"Failed to open the image or text file with the application.\r\n"
    u"画像ファイル、またはテキストファイルを開けませんでした。\r\n";

void Open(platform::Shell& shell, const std::u16string& path, const std::u16string& appPath) {
    if (appPath.empty()) {
        shell.OpenDocument(path);
    } else {
        shell.StartProgram(appPath, u"\"" + path + u"\"");
    }
}

}  // namespace

void OpenWithApplication(platform::Shell& shell, platform::FileSystem& files, platform::MessageBoxes& boxes,
                         platform::WindowHandle owner, const std::optional<std::u16string>& pathBase,
                         const OpenSettings& settings, int32_t imageSuffixNumber) noexcept {
    if (!settings.openImageAfterCapture || !pathBase) return;
    try {
        host::GuardPhase(boxes, kOpenFailure, owner, [&] {
            std::u16string picturePath = *pathBase;
            if (imageSuffixNumber >= 0) picturePath += u"-" + text::AsciiToUtf16(std::to_string(imageSuffixNumber));
            Open(shell, picturePath + u".png", settings.imageAppPath);
            const std::u16string reportPath = *pathBase + u".txt";
            if (files.IsExistingFile(reportPath)) Open(shell, reportPath, settings.textAppPath);
        });
    } catch (...) {
        // Not even the failure box could be shown; the capture still stands.
    }
}

}  // namespace zerka::capture
