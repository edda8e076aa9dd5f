#pragma once
// What the capture tests share: settings documents, the run's files found by
// their time stamp, pictures read back from files and the clipboard, and a
// fixture with a configured client, a folder of its own and a box watcher.

#include "dll_test.h"
#include "message_box_watcher.h"
#include "png_reader.h"
#include "terminal_standin.h"
#include "test_files.h"
#include "test_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zerka::e2e {

// A settings document written attribute by attribute, as a terminal program
// would build it.
class SettingsDocument {
public:
    explicit SettingsDocument(std::wstring root = L"ChartCaptureSetting") : root_(std::move(root)) {}

    SettingsDocument& Set(const std::wstring& name, const std::wstring& value);
    // A Target element; extra attributes and inner XML (a Texts element) as given.
    SettingsDocument& AddTarget(HWND window, const std::wstring& symbol, const std::wstring& timeframe,
                                const std::wstring& extraAttributes = L"", const std::wstring& innerXml = L"");
    SettingsDocument& AddChild(const std::wstring& xml);
    std::wstring Xml() const;

    static std::wstring Escape(const std::wstring& text);

private:
    std::wstring root_;
    std::vector<std::pair<std::wstring, std::wstring>> attributes_;
    std::vector<std::wstring> children_;
};

// The time stamp of file names, "yyyyMMdd-HHmmss", of a local time.
std::wstring FileStamp(const SYSTEMTIME& local);
// Every stamp from the second of `from` to the second of `to`, both included.
std::vector<std::wstring> StampsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);
SYSTEMTIME LocalNow();
SYSTEMTIME SecondsLater(const SYSTEMTIME& local, int seconds);

// What the clipboard holds now.
struct ClipboardContents {
    std::vector<UINT> formats;
    std::optional<std::wstring> text;         // CF_UNICODETEXT
    std::optional<std::vector<uint8_t>> png;  // the registered "PNG" format
    DecodedPng dib;                           // CF_DIB as pixels, alpha forced to 0xFF
    bool Has(UINT format) const;
    // "PNG" is offered before every bitmap format, so readers that take the
    // first format they know keep the transparent parts.
    bool OffersPngFirst() const;
    std::string Describe() const;  // the formats by name, for failure messages
};
ClipboardContents ReadClipboard();
void EmptyTheClipboard();

// Where a picture's pixels differ from what a stand-in chart shows. `origin` is
// where the chart's picture lies in `png`, `size` the size it was captured at.
struct PixelComparison {
    size_t differing = 0;
    RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};  // of the differing pixels, in chart coordinates
    std::wstring first;                                   // the first difference, described
};
PixelComparison CompareWithChart(const DecodedPng& png, POINT origin, SIZE size, const ChartSpec& spec);

// The cursor time, trades and texts that the capture tests' documents carry.
inline constexpr wchar_t kCursorTime[] = L"2024.03.05 14:07:09";

// Trades given out of entry order, and texts of which one is too short to be
// reported and one spans two lines.
inline constexpr wchar_t kTradesXml[] =
    L"<Trades>"
    L"<Trade IsBuy=\"true\" EntryTime=\"2024.03.05 09:15:00\" ExitTime=\"2024.03.05 14:40:30\" EntryPrice=\"1.0912\" "
    L"ExitPrice=\"1.09375\" ProfitInPips=\"25.5\"/>"
    L"<Trade IsBuy=\"FALSE\" EntryTime=\"2024.03.04 22:05\" ExitTime=\"2024.3.5 01:30\" EntryPrice=\"1.0915\" "
    L"ExitPrice=\"1.0903\" ProfitInPips=\"12\"/>"
    L"</Trades>";
inline constexpr wchar_t kTextsXml[] =
    L"<Texts>"
    L"<Text Time=\"2024.03.05 10:00\" Content=\"Breakout\"/>"
    L"<Text Time=\"2024.03.05 11:00\" Content=\"ok\"/>"
    L"<Text Time=\"2024.03.05 12:30:00\" EncodedContent=\"TGluZSBvbmUNCkxpbmUgdHdv\"/>"
    L"</Texts>";

inline const std::wstring kSeparator(56, L'=');

// A colour as the documents write it: the decimal value of 0xRRGGBB.
std::wstring Decimal(COLORREF colour);

// The stamp of the run that wrote exactly the files `namesOf(stamp)` names, if
// one second between `before` and `after` fits.
std::optional<std::wstring> RunStamp(const std::vector<std::wstring>& present, const SYSTEMTIME& before,
                                     const SYSTEMTIME& after,
                                     const std::function<std::vector<std::wstring>(const std::wstring&)>& namesOf);
std::wstring Listing(const std::vector<std::wstring>& names);
DecodedPng PngFile(const std::wstring& path);
std::vector<std::wstring> PngFilesIn(const std::wstring& folder);

void ExpectChartAt(const DecodedPng& png, POINT origin, SIZE size, const ChartSpec& spec, const std::wstring& what);
// The boxes' captions and texts, for failure messages.
std::string Texts(const std::vector<SeenMessageBox>& boxes);
// A capture command's warning: the text up to the error's own message, which must follow.
void ExpectWarningBox(const SeenMessageBox& box, const std::wstring& textStart, HWND owner);

// What the screen shows over a window's client area, as a GDI bitmap.
class ScreenCopy {
public:
    explicit ScreenCopy(HWND window) {
        RECT client;
        GetClientRect(window, &client);
        size_ = {client.right, client.bottom};
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, size_.cx, size_.cy);
        HGDIOBJ previous = SelectObject(memory, bitmap_);
        BitBlt(memory, 0, 0, size_.cx, size_.cy, screen, origin.x, origin.y, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    ~ScreenCopy() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    SIZE Size() const { return size_; }
    HBITMAP Bitmap() const { return bitmap_; }
    // Hands the bitmap over to whoever takes it (the clipboard).
    HBITMAP Release() { return std::exchange(bitmap_, nullptr); }

    DecodedPng Pixels() const {
        DecodedPng picture;
        picture.width = size_.cx;
        picture.height = size_.cy;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size_.cx, -size_.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        picture.pixels.resize(static_cast<size_t>(size_.cx) * size_.cy);
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, bitmap_, 0, size_.cy, picture.pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
        picture.ok = true;
        return picture;
    }

private:
    SIZE size_{};
    HBITMAP bitmap_ = nullptr;
};

inline DecodedPng ScreenPicture(HWND window) { return ScreenCopy(window).Pixels(); }

// The show state that GetWindowPlacement reports.
UINT ShowState(HWND window);

void ExpectPointerAt(LONG x, LONG y);

// Which box a failing capture shows.
enum class FailureBox { None, Dispatcher, CaptureFailed, SaveFailed };

// One way a capture command fails: the document it is sent (made with the
// test's folder at hand), the box it shows, and whether it goes to a client
// without a report format.
struct FailureRow {
    const wchar_t* what;
    std::function<std::wstring(const TerminalStandin&, const std::wstring& folder)> document;
    FailureBox box;
    bool unconfiguredClient = false;
};

// The stand-in each failure row runs against, made anew for every row.
struct StandinLayout {
    std::vector<ChartSpec> charts;
    SIZE mdiClientSize;
};

// The start of the warning texts of one capture command.
struct FailureBoxTexts {
    const wchar_t* captureFailed;
    const wchar_t* saveFailed;
};

class CaptureTest : public DllTest {
protected:
    // Report format of the fixture's client: dates "yyyy.MM.dd", words Buy and
    // Sell, TAB, the full trade line, 5 decimals, report texts on.
    static constexpr int kFormatChoices = 0x00000200;
    static constexpr int kDigitsAndWriteTexts = 0x105;

    void SetUp() override;
    void TearDown() override;

    // Sends "CaptureCharts" with the document; flags the run when the DLL does not
    // have the command yet, so the reason for every later failure is plain.
    int Capture(const std::wstring& xml, int onClient = -1);

    std::vector<SeenMessageBox> Boxes() { return watcher_->Seen(); }
    // The boxes seen after the first `count`.
    std::vector<SeenMessageBox> BoxesSince(size_t count);

    void EmptyFolder();

    // Each row sent with `send` (the document and the client): the command
    // answers -1, no file appears or goes, the pointer and every chart frame's
    // show state stay as they were, and exactly the row's box shows, owned by
    // the terminal's frame.
    void RunFailureRows(const std::vector<FailureRow>& rows, const StandinLayout& standin,
                        const std::function<int(const std::wstring&, int)>& send, const FailureBoxTexts& boxTexts);

    int client = -1;
    std::wstring folder;  // with a trailing backslash; its name holds a space
    std::unique_ptr<MessageBoxWatcher> watcher_;

private:
    bool toldMissingCommand_ = false;
};

// The capture commands' message texts, up to the error's own message.
inline constexpr wchar_t kCaptureFailed[] =
    L"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\n";
inline constexpr wchar_t kSaveFailed[] =
    L"Failed to save the capture to the file.\r\nチャートをファイルに保存できませんでした。\r\n";
// The terminal capture's save failure has an empty line between the languages.
inline constexpr wchar_t kTerminalSaveFailed[] =
    L"Failed to save the capture to the file.\r\n\r\nチャートをファイルに保存できませんでした。\r\n";
inline constexpr wchar_t kOpenFailed[] =
    L"Failed to open the image or text file with the "
    L"application.\r\n画像ファイル、またはテキストファイルを開けませんでした。\r\n";
inline constexpr wchar_t kCopiedToClipboard[] =
    L"Image, texts and trades have been copied to the "
    L"clipboard.\r\n\r\n画像、テキスト、トレードがクリップボードにコピーされました。";

}  // namespace zerka::e2e
