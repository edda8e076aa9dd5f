#include "capture/clipboard_delivery.h"

namespace zerka::capture {

namespace {

constexpr int kAttempts = 10;
constexpr int kFurtherTriesPerHandOver = 10;
constexpr uint32_t kRetryPause = 100;
constexpr uint32_t kPauseBetweenEntries = 250;

constexpr std::u16string_view kCopiedMessage =
    u"Image, texts and trades have been copied to the clipboard.\r\n\r\n"
    u"画像、テキスト、トレードがクリップボードにコピーされました。";

// NOTE: Another program may hold the clipboard open for a moment; each
// hand-over of the horizontal mode outlasts such a hold on its own.
void HandOverRetrying(platform::Clipboard& clipboard, platform::MessagePump& pump,
                      const platform::ClipboardEntry& entry) {
    for (int furtherTry = 0;; ++furtherTry) {
        try {
            clipboard.Replace(entry);
            return;
        } catch (...) {
            if (furtherTry == kFurtherTriesPerHandOver) throw;
        }
        pump.Sleep(kRetryPause);
    }
}

std::u16string CombinedText(const std::u16string& cursorPositionText, const std::u16string& text) {
    if (cursorPositionText.empty()) return text;
    return u"CURSOR = " + cursorPositionText + u"\r\n\r\n" + text;
}

void CopyOnce(platform::Clipboard& clipboard, platform::MessagePump& pump, const image::Image& picture,
              const std::vector<uint8_t>& png, const ReportOutput& report, bool horizontal) {
    pump.ProcessPending();
    platform::ClipboardEntry pictureEntry{&picture, &png, std::nullopt};
    if (!horizontal) {
        if (report.writeTexts) pictureEntry.text = CombinedText(report.cursorText, report.document);
        clipboard.Replace(pictureEntry);
        return;
    }
    if (report.writeTexts && !report.cursorText.empty()) {
        platform::ClipboardEntry dateEntry;
        dateEntry.text = report.cursorText.substr(0, report.cursorText.find(u'-'));
        HandOverRetrying(clipboard, pump, dateEntry);
        pump.Sleep(kPauseBetweenEntries);
    }
    HandOverRetrying(clipboard, pump, pictureEntry);
}

}  // namespace

void CopyToClipboard(platform::Clipboard& clipboard, platform::MessagePump& pump, const image::Image& picture,
                     const std::vector<uint8_t>& png, const ReportOutput& report, const ClipboardOutput& output) {
    for (int attempt = 1;; ++attempt) {
        try {
            CopyOnce(clipboard, pump, picture, png, report, output.horizontal);
            return;
        } catch (...) {
            if (output.horizontal || attempt == kAttempts) throw;
        }
        pump.Sleep(kRetryPause);
    }
}

void ShowCopiedToClipboardMessage(platform::MessageBoxes& boxes, platform::WindowHandle owner) {
    boxes.Show(std::u16string(kCopiedMessage), u"", platform::MessageIcon::None, owner);
}

}  // namespace zerka::capture
