// "CaptureCharts" through the DLL's export, against the stand-in terminal:
// what lands in files and on the clipboard, which boxes appear, and what the
// chart windows and the pointer look like afterwards.

#include "capture_fixture.h"
#include "clipboard_holder.h"
#include "gdiplus_png_encoder.h"
#include "platform/win32/win32_gdiplus.h"


#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace zerka::e2e {
namespace {

constexpr SIZE kClientSize{360, 240};

// The report document that kTradesXml and kTextsXml make under the fixture's
// format, for targets of which only the first carries the texts.
std::wstring ReportDocument(const std::vector<std::pair<std::wstring, std::wstring>>& targets) {
    std::wstring report =
        L"#### TRADES\r\n"
        L"Sell\t2024.03.04-22:05:00\t1.09150\t2024.03.05-01:30:00\t1.09030\t12 pips\r\n"
        L"Buy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-14:40:30\t1.09375\t25.5 pips\r\n"
        L"\r\n"
        L"#### TEXTS\r\n";
    for (size_t i = 0; i < targets.size(); ++i) {
        report += L"==== " + targets[i].first + L" : " + targets[i].second + L"\r\n";
        if (i == 0) {
            report += L"# TEXTS\r\n2024.03.05-10:00:00\tBreakout\r\n" + kSeparator + L"\r\n2024.03.05-12:30:00\r\n" +
                      L"Line one\r\nLine two\r\n" + kSeparator + L"\r\n";
        }
        report += L"\r\n";
    }
    return report;
}

std::wstring ReportFile(const std::vector<std::pair<std::wstring, std::wstring>>& targets) {
    return L"2024.03.05-14:07:09\r\n\r\n" + ReportDocument(targets);
}

std::vector<std::pair<std::wstring, std::wstring>> TargetsOf(const TerminalStandin& standin) {
    std::vector<std::pair<std::wstring, std::wstring>> targets;
    for (size_t i = 0; i < standin.ChartCount(); ++i)
        targets.emplace_back(standin.Spec(i).symbol, standin.Spec(i).timeframe);
    return targets;
}

// A document naming every chart of the stand-in, with trades and the first
// chart's texts, saving into `saveFolder`.
SettingsDocument DocumentFor(const TerminalStandin& standin, const std::wstring& saveFolder) {
    SettingsDocument document;
    document.Set(L"SaveFolder", saveFolder)
        .Set(L"FileNameBase", L"Shot-")
        .Set(L"CursorTime", kCursorTime)
        .Set(L"ShowImageCopiedToClipboardMessage", L"false");
    for (size_t i = 0; i < standin.ChartCount(); ++i) {
        const ChartSpec& spec = standin.Spec(i);
        document.AddTarget(standin.DrawingArea(i), spec.symbol, spec.timeframe,
                           L"Background=\"" + Decimal(spec.colour) + L"\"", i == 0 ? kTextsXml : L"");
    }
    document.AddChild(kTradesXml);
    return document;
}

std::vector<ChartSpec> PatternCharts(size_t count) {
    const ChartSpec charts[] = {
        {ChartLook::Pattern, RGB(0x20, 0x11, 0x22), L"EURUSD", L"H1"},
        {ChartLook::Pattern, RGB(0x60, 0x33, 0x44), L"USDJPY", L"M15"},
        {ChartLook::Pattern, RGB(0xA0, 0x55, 0x66), L"GBPUSD", L"D1"},
    };
    return std::vector<ChartSpec>(charts, charts + count);
}

void ExpectTransparent(const DecodedPng& png, RECT area) {
    size_t opaque = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) opaque += png.At(x, y) != 0;
    }
    EXPECT_EQ(opaque, 0u) << "pixels that are not fully transparent (all four channels 0) where no chart lies";
}

class StandIn : public ::testing::Test {};
class CaptureCharts : public CaptureTest {};

// The fixture itself: the screen shows the pixels the tests expect, in the
// normal and the maximised state and back, before any capture is trusted to
// them; a chart painting from a ready bitmap shows the one of its current size.
TEST_F(StandIn, ScreenShowsTheKnownPixels) {
    const std::vector<ChartSpec> charts = {
        {ChartLook::Pattern, RGB(0x20, 0x11, 0x22)},
        {ChartLook::BusyTop, RGB(0x60, 0x33, 0x44)},
        {ChartLook::Solid, RGB(0xA0, 0x55, 0x66)},
        {ChartLook::BusyTop, RGB(0x80, 0x77, 0x88), L"EURUSD", L"H1", ChartPainting::ReadyBitmap},
    };
    TerminalStandin standin(charts, kClientSize);
    const auto expectNormal = [&](size_t i, const std::wstring& when) {
        const DecodedPng normal = ScreenPicture(standin.DrawingArea(i));
        ExpectChartAt(normal, {0, 0}, {normal.width, normal.height}, standin.Spec(i), when + L"normal chart");
    };
    for (size_t i = 0; i < standin.ChartCount(); ++i) expectNormal(i, L"");
    for (size_t i : {size_t{1}, size_t{3}}) {
        ShowWindow(standin.ChartFrame(i), SW_MAXIMIZE);
        UpdateWindow(standin.ChartFrame(i));
        standin.PumpMessages();
        const DecodedPng maximised = ScreenPicture(standin.DrawingArea(i));
        EXPECT_EQ(maximised.width, standin.MdiClientSize().cx);
        EXPECT_EQ(maximised.height, standin.MdiClientSize().cy);
        ExpectChartAt(maximised, {0, 0}, kClientSize, standin.Spec(i), L"maximised chart");
        ShowWindow(standin.ChartFrame(i), SW_RESTORE);
        UpdateWindow(standin.ChartFrame(i));
        standin.PumpMessages();
        expectNormal(i, L"restored ");
    }
}

// The tests' readers of PNG files and clipboard bitmaps see what Windows itself
// writes there.
TEST_F(StandIn, ReadersSeeWhatGdiPlusAndTheClipboardHold) {
    TerminalStandin standin(PatternCharts(1), kClientSize);
    ScreenCopy copy(standin.DrawingArea(0));

    zerka::win32::GdiplusSession gdiplus;
    const std::optional<CLSID> encoder = GdiplusPngEncoder();
    ASSERT_TRUE(encoder);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"zerka-standin-" + std::to_wstring(GetCurrentProcessId()) + L".png";
    {
        Gdiplus::Bitmap bitmap(copy.Bitmap(), nullptr);
        ASSERT_EQ(bitmap.Save(path.c_str(), &*encoder, nullptr), Gdiplus::Ok);
    }
    const DecodedPng png = PngFile(path);
    DeleteFileW(path.c_str());
    ASSERT_TRUE(png.ok) << png.error;
    ExpectChartAt(png, {0, 0}, copy.Size(), standin.Spec(0), L"PNG written by GDI+");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const SIZE size = copy.Size();
    ASSERT_TRUE(SetClipboardData(CF_BITMAP, copy.Release()));
    CloseClipboard();
    const ClipboardContents clipboard = ReadClipboard();
    ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
    ExpectChartAt(clipboard.dib, {0, 0}, size, standin.Spec(0), L"clipboard bitmap");
}

TEST_F(CaptureCharts, OneFilePerChartSavesEveryChartAndTheReportBesideTheLast) {
    TerminalStandin standin(PatternCharts(2), kClientSize);
    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(DocumentFor(standin, folder).Xml()), 0);
    const SYSTEMTIME after = LocalNow();

    const auto stamp = RunStamp(FilesIn(folder), before, after, [](const std::wstring& s) {
        return std::vector<std::wstring>{L"Shot-" + s + L"-1.png", L"Shot-" + s + L"-2.png", L"Shot-" + s + L".txt"};
    });
    ASSERT_TRUE(stamp) << "files of the run:" << Utf8(Listing(FilesIn(folder)));
    for (size_t i = 0; i < 2; ++i) {
        const DecodedPng png = PngFile(folder + L"Shot-" + *stamp + L"-" + std::to_wstring(i + 1) + L".png");
        ASSERT_TRUE(png.ok) << png.error;
        // An opaque pattern of more than 256 colours: RGB is its smallest exact form.
        EXPECT_EQ(png.colourType, 2);
        ASSERT_EQ(png.width, kClientSize.cx) << "the chart frame is maximised for the capture";
        ASSERT_EQ(png.height, kClientSize.cy);
        ExpectChartAt(png, {0, 0}, kClientSize, standin.Spec(i), L"chart " + std::to_wstring(i + 1));
    }
    const std::vector<uint8_t> report = ReadBytes(folder + L"Shot-" + *stamp + L".txt");
    EXPECT_EQ(std::string(report.begin(), report.end()), Utf8(ReportFile(TargetsOf(standin))));
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

// A chart of few colours is saved with a palette; PngColourReduction="false"
// keeps four channels. The pixels are the same either way.
TEST_F(CaptureCharts, SavesTheSmallestExactFormUnlessToldToKeepRgba) {
    struct Row {
        const wchar_t* reduction;  // empty: left to its default
        int colourType;
    };
    ChartSpec solid;
    solid.look = ChartLook::Solid;
    solid.colour = RGB(0x20, 0x90, 0x40);
    TerminalStandin standin({solid}, kClientSize);
    for (const Row row : {Row{L"", 3}, Row{L"false", 6}, Row{L"true", 3}}) {
        SCOPED_TRACE(Utf8(row.reduction));
        SettingsDocument document = DocumentFor(standin, folder);
        if (*row.reduction) document.Set(L"PngColourReduction", row.reduction);
        const SYSTEMTIME before = LocalNow();
        ASSERT_EQ(Capture(document.Xml()), 0);
        const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [](const std::wstring& s) {
            return std::vector<std::wstring>{L"Shot-" + s + L"-1.png", L"Shot-" + s + L".txt"};
        });
        ASSERT_TRUE(stamp) << "files:" << Utf8(Listing(FilesIn(folder)));
        const DecodedPng png = PngFile(folder + L"Shot-" + *stamp + L"-1.png");
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.colourType, row.colourType);
        ExpectChartAt(png, {0, 0}, kClientSize, standin.Spec(0), L"solid chart");
        RemoveTree(folder);
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, NamesFilesAfterTheirChartsWithSafeCharacters) {
    const std::vector<ChartSpec> charts = {
        {ChartLook::Pattern, RGB(0x20, 0, 0), L"EUR/USD", L"H1"},
        {ChartLook::Pattern, RGB(0x40, 0, 0), L"US30:Cash", L"M15"},
    };
    struct Row {
        const wchar_t* what;
        std::optional<std::wstring> fileNameBase;
        std::wstring subfolder;  // the save folder's part below the test's folder
        std::wstring expectedFolder;
        std::function<std::vector<std::wstring>(const std::wstring&)> namesOf;
    };
    const Row rows[] = {
        {L"default file name base", std::nullopt, L"", L"",
         [](const std::wstring& s) {
             return std::vector<std::wstring>{L"ZerkaCapture-" + s + L"-1.png", L"ZerkaCapture-" + s + L"-2.png",
                                              L"ZerkaCapture-" + s + L".txt"};
         }},
        {L"symbol and timeframe in the names, the first symbol in the folder", L"{Symbol}_{timeframe}-",
         L"{SYMBOL}\\shots", L"EUR_USD\\shots\\",
         [](const std::wstring& s) {
             return std::vector<std::wstring>{L"EUR_USD_H1-" + s + L"-1.png", L"US30_Cash_M15-" + s + L"-2.png",
                                              L"US30_Cash_-" + s + L".txt"};
         }},
    };
    TerminalStandin standin(charts, kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        SettingsDocument document = DocumentFor(standin, folder + row.subfolder);
        document.Set(L"FileNameBase", row.fileNameBase.value_or(L""));
        const SYSTEMTIME before = LocalNow();
        EXPECT_EQ(Capture(document.Xml()), 0);
        const std::vector<std::wstring> present = FilesIn(folder + row.expectedFolder);
        EXPECT_TRUE(RunStamp(present, before, LocalNow(), row.namesOf)) << "files:" << Utf8(Listing(present));
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, JoinsChartsIntoOnePicture) {
    const LONG w = kClientSize.cx, h = kClientSize.cy;
    struct Row {
        const wchar_t* saveMode;
        SIZE canvas;
        std::vector<POINT> origins;
        std::vector<RECT> empty;
    };
    const Row rows[] = {
        {L"1", {w, 3 * h}, {{0, 0}, {0, h}, {0, 2 * h}}, {}},
        {L"SingleFileLeftToRightTopToBottom", {2 * w, 2 * h}, {{0, 0}, {w, 0}, {0, h}}, {{w, h, 2 * w, 2 * h}}},
    };
    TerminalStandin standin(PatternCharts(3), kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.saveMode));
        SettingsDocument document = DocumentFor(standin, folder);
        document.Set(L"SaveMode", row.saveMode);
        const SYSTEMTIME before = LocalNow();
        ASSERT_EQ(Capture(document.Xml()), 0);
        const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [](const std::wstring& s) {
            return std::vector<std::wstring>{L"Shot-" + s + L".png", L"Shot-" + s + L".txt"};
        });
        ASSERT_TRUE(stamp) << "files:" << Utf8(Listing(FilesIn(folder)));
        const DecodedPng png = PngFile(folder + L"Shot-" + *stamp + L".png");
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.width, row.canvas.cx);
        ASSERT_EQ(png.height, row.canvas.cy);
        for (size_t i = 0; i < row.origins.size(); ++i) {
            ExpectChartAt(png, row.origins[i], kClientSize, standin.Spec(i), L"chart " + std::to_wstring(i + 1));
        }
        for (const RECT& empty : row.empty) ExpectTransparent(png, empty);
        const std::vector<uint8_t> report = ReadBytes(folder + L"Shot-" + *stamp + L".txt");
        EXPECT_EQ(std::string(report.begin(), report.end()), Utf8(ReportFile(TargetsOf(standin))));
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, GivesWindowsAndPointerTheirStateBack) {
    struct Row {
        int showCommand;
        UINT expectedState;
        bool enabled;
        bool forceRedraw;
    };
    const Row rows[] = {
        {SW_SHOWNORMAL, SW_SHOWNORMAL, true, true},
        {SW_SHOWMINIMIZED, SW_SHOWMINIMIZED, false, true},
        {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, true, true},
        {SW_SHOWNORMAL, SW_SHOWNORMAL, false, false},
    };
    const std::vector<KeyMessage> keystrokes = {
        {WM_KEYDOWN, VK_LEFT, 0x014B0001, {0, 0}},
        {WM_KEYUP, VK_LEFT, static_cast<LPARAM>(0xC14B0001u), {0, 0}},
        {WM_KEYDOWN, VK_RIGHT, 0x014D0001, {0, 0}},
        {WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC14D0001u), {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("show command " + std::to_string(row.showCommand) + (row.enabled ? ", enabled" : ", disabled") +
                     (row.forceRedraw ? ", forced redraw" : ", no forced redraw"));
        // One chart per stand-in: Wine's MDI restores a maximised child when another one is maximised.
        TerminalStandin standin(PatternCharts(1), kClientSize);
        ShowWindow(standin.ChartFrame(0), row.showCommand);
        EnableWindow(standin.DrawingArea(0), row.enabled);
        standin.PumpMessages();
        ASSERT_EQ(ShowState(standin.ChartFrame(0)), row.expectedState);
        ASSERT_TRUE(SetCursorPos(203, 151));
        standin.ClearKeys();

        SettingsDocument document = DocumentFor(standin, folder);
        document.Set(L"ForceRedrawAfterChartSizeChanged", row.forceRedraw ? L"true" : L"false");
        ASSERT_EQ(Capture(document.Xml()), 0);

        EXPECT_EQ(ShowState(standin.ChartFrame(0)), row.expectedState);
        EXPECT_EQ(IsWindowEnabled(standin.DrawingArea(0)) != FALSE, row.enabled);
        ExpectPointerAt(203, 151);
        const std::vector<KeyMessage>& received = standin.DrawingAreaKeys(0);
        const size_t expectedCount = row.forceRedraw ? keystrokes.size() : 0;
        ASSERT_EQ(received.size(), expectedCount);
        for (size_t i = 0; i < expectedCount; ++i) {
            EXPECT_EQ(received[i].message, keystrokes[i].message) << "keystroke " << i;
            EXPECT_EQ(received[i].wParam, keystrokes[i].wParam) << "keystroke " << i;
            EXPECT_EQ(received[i].lParam, keystrokes[i].lParam) << "keystroke " << i;
            EXPECT_EQ(received[i].cursor.x, 0) << "the pointer is moved to the screen's corner while capturing";
            EXPECT_EQ(received[i].cursor.y, 0);
        }
        EXPECT_TRUE(standin.ChartFrameKeys(0).empty());
        EXPECT_TRUE(standin.FrameKeys().empty());

        const std::vector<std::wstring> files = PngFilesIn(folder);
        ASSERT_EQ(files.size(), 1u) << Utf8(Listing(FilesIn(folder)));
        const DecodedPng png = PngFile(folder + files[0]);
        EXPECT_EQ(png.width, kClientSize.cx) << "captured while maximised";
        EXPECT_EQ(png.height, kClientSize.cy);
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, WritesTheDescriptionOverTheQuieterPartOfItsArea) {
    const LONG h = kClientSize.cy;
    struct Row {
        const wchar_t* what;
        ChartLook look;
        const wchar_t* chartAreaHeight;
        LONG areaBottom;  // 2 + trunc(share * (h - 23) + 2)
        LONG lowestTop;   // where the text may start at the earliest
        LONG highestBottom;
    };
    const Row rows[] = {
        {L"blank chart: top placement", ChartLook::Solid, L"1", 2 + (h - 21), 17, h / 2},
        {L"busy upper half: bottom placement", ChartLook::BusyTop, L"1", 2 + (h - 21), h / 2, 2 + (h - 21)},
        {L"main area of half the chart", ChartLook::Solid, L"0.5", 2 + static_cast<LONG>(0.5 * (h - 23) + 2.0), 17,
         2 + static_cast<LONG>(0.5 * (h - 23) + 2.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        const ChartSpec spec{row.look, RGB(0x10, 0x20, 0x30), L"EURUSD", L"H4"};
        TerminalStandin standin({spec}, kClientSize);
        SettingsDocument document;
        document.Set(L"SaveFolder", folder)
            .Set(L"PrintDescription", L"true")
            .Set(L"ChartViewportStart", L"2024.03.05 09:00")
            .Set(L"ChartViewportEnd", L"2024.03.05 17:00")
            .Set(L"ChartDescriptionFontName", L"Arial")
            .Set(L"ChartDescriptionFontSize", L"12")
            .Set(L"ChartDescriptionColor", L"16777215")
            .AddTarget(
                standin.DrawingArea(0), spec.symbol, spec.timeframe,
                L"Background=\"" + Decimal(spec.colour) + L"\" ChartAreaHeight=\"" + row.chartAreaHeight + L"\"");
        ASSERT_EQ(Capture(document.Xml()), 0);

        const std::vector<std::wstring> files = PngFilesIn(folder);
        ASSERT_EQ(files.size(), 1u) << Utf8(Listing(FilesIn(folder)));
        const DecodedPng png = PngFile(folder + files[0]);
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.width, kClientSize.cx);
        const PixelComparison text = CompareWithChart(png, {0, 0}, kClientSize, spec);
        ASSERT_GT(text.differing, 20u) << "no description drawn";
        EXPECT_GE(text.bounds.left, 12) << "text starts 10 pixels inside the area's left edge at 2";
        EXPECT_GE(text.bounds.top, row.lowestTop);
        EXPECT_LE(text.bounds.bottom, row.highestBottom);
        EXPECT_LE(text.bounds.bottom, row.areaBottom) << "text outside the description area";
        EXPECT_LT(text.bounds.right - text.bounds.left, 200) << "one short line, \"2024.03.05 H4\"";
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << "a viewport inside one day shows no date picker" << Texts(Boxes());
}

TEST_F(CaptureCharts, CopiesPictureAndReportToTheClipboard) {
    const LONG w = kClientSize.cx, h = kClientSize.cy;
    struct Row {
        const wchar_t* saveFolder;
        const wchar_t* saveMode;
        size_t charts;
        bool confirm;
        SIZE picture;
        std::vector<POINT> origins;
        std::vector<RECT> empty;
        bool withText;  // else the clipboard holds the picture alone afterwards
    };
    const Row rows[] = {
        {L"{Clipboard}", L"0", 1, true, kClientSize, {{0, 0}}, {}, true},
        {L"{CLIPBOARD}", L"2", 3, false, {2 * w, 2 * h}, {{0, 0}, {w, 0}, {0, h}}, {{w, h, 2 * w, 2 * h}}, true},
        {L"{clipboardh}", L"0", 1, false, kClientSize, {{0, 0}}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(std::wstring(row.saveFolder) + L", save mode " + row.saveMode));
        TerminalStandin standin(PatternCharts(row.charts), kClientSize);
        SettingsDocument document = DocumentFor(standin, row.saveFolder);
        document.Set(L"SaveMode", row.saveMode)
            .Set(L"ShowImageCopiedToClipboardMessage", row.confirm ? L"true" : L"false");
        EmptyTheClipboard();
        const size_t boxesBefore = Boxes().size();
        ASSERT_EQ(Capture(document.Xml()), 0);

        const ClipboardContents clipboard = ReadClipboard();
        EXPECT_TRUE(clipboard.Has(CF_BITMAP) || clipboard.Has(CF_DIB)) << clipboard.Describe();
        ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
        ASSERT_EQ(clipboard.dib.width, row.picture.cx);
        ASSERT_EQ(clipboard.dib.height, row.picture.cy);
        ASSERT_TRUE(clipboard.png) << clipboard.Describe();
        EXPECT_TRUE(clipboard.OffersPngFirst()) << "PNG should come before the bitmap; " << clipboard.Describe();
        const DecodedPng png = DecodePng(*clipboard.png);
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.width, row.picture.cx);
        ASSERT_EQ(png.height, row.picture.cy);
        for (size_t i = 0; i < row.origins.size(); ++i) {
            ExpectChartAt(clipboard.dib, row.origins[i], kClientSize, standin.Spec(i), L"bitmap entry");
            ExpectChartAt(png, row.origins[i], kClientSize, standin.Spec(i), L"PNG entry");
        }
        for (const RECT& empty : row.empty) ExpectTransparent(png, empty);
        if (row.withText) {
            ASSERT_TRUE(clipboard.text);
            EXPECT_EQ(Utf8(*clipboard.text),
                      Utf8(L"CURSOR = 2024.03.05-14:07:09\r\n\r\n" + ReportDocument(TargetsOf(standin))));
        } else {
            EXPECT_FALSE(clipboard.text) << "the horizontal mode leaves the picture alone on the clipboard";
        }

        const std::vector<SeenMessageBox> boxes = Boxes();
        ASSERT_EQ(boxes.size() - boxesBefore, row.confirm ? 1u : 0u) << Texts(boxes);
        if (row.confirm) {
            EXPECT_EQ(boxes.back().text, kCopiedToClipboard);
            EXPECT_EQ(boxes.back().caption, L"");
            EXPECT_EQ(boxes.back().buttons, std::vector<std::wstring>{L"OK"});
            EXPECT_EQ(boxes.back().icon, L"");
        }
    }
    EXPECT_TRUE(FilesIn(folder).empty());
}

// The user pastes after the terminal has closed. NOTE: under Wine a CF_BITMAP
// dies with the process that set it, even though CF_DIB is still listed; only
// data handed over as memory (CF_DIB, "PNG", text) stays.
TEST_F(CaptureCharts, ClipboardEntriesOutliveTheDllAndItsProcess) {
    // A Target naming no window gives a 1 x 1 picture (all four channels 0).
    const std::wstring document = SettingsDocument()
                                      .Set(L"SaveFolder", L"{Clipboard}")
                                      .Set(L"CursorTime", kCursorTime)
                                      .Set(L"ShowImageCopiedToClipboardMessage", L"false")
                                      .AddChild(L"<Target Symbol=\"EURUSD\" TimeframeText=\"H1\" Window=\"0\"/>")
                                      .Xml();
    EmptyTheClipboard();
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZERKA_CAPTURE_DOCUMENT", document.c_str()));
    std::wstring commandLine = L"\"" + ProgramFolder() + L"clipboard_capture_child.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    ASSERT_EQ(exitCode, 0u) << "CaptureCharts in the child process";

    const ClipboardContents clipboard = ReadClipboard();
    ASSERT_TRUE(clipboard.text);
    EXPECT_EQ(Utf8(*clipboard.text),
              Utf8(L"CURSOR = 2024.03.05-14:07:09\r\n\r\n\r\n#### TEXTS\r\n==== EURUSD : H1\r\n\r\n"));
    ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
    EXPECT_EQ(clipboard.dib.width, 1);
    EXPECT_EQ(clipboard.dib.height, 1);
    ASSERT_TRUE(clipboard.png);
    const DecodedPng png = DecodePng(*clipboard.png);
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.At(0, 0), 0u);
}

TEST_F(CaptureCharts, OutlastsAShortClipboardHoldAndGivesUpOnALongOne) {
    struct Row {
        const wchar_t* what;
        DWORD holdMilliseconds;  // 0: held until the command has returned
        int expected;
    };
    const Row rows[] = {
        {L"held for 300 ms", 300, 0},
        {L"held throughout", 0, -1},
    };
    TerminalStandin standin(PatternCharts(1), kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        EmptyTheClipboard();
        const size_t boxesBefore = Boxes().size();
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        if (row.holdMilliseconds > 0) holder.ReleaseAfter(row.holdMilliseconds);
        const DWORD start = GetTickCount();
        EXPECT_EQ(Capture(DocumentFor(standin, L"{Clipboard}").Xml()), row.expected);
        EXPECT_LT(GetTickCount() - start, 10000u) << "the retries have a budget";
        holder.Release();

        const std::vector<SeenMessageBox> boxes = BoxesSince(boxesBefore);
        if (row.expected == 0) {
            EXPECT_TRUE(boxes.empty()) << Texts(boxes);
            const ClipboardContents clipboard = ReadClipboard();
            ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
            ExpectChartAt(clipboard.dib, {0, 0}, kClientSize, standin.Spec(0), L"bitmap entry");
        } else {
            ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
            ExpectWarningBox(boxes[0], kSaveFailed, standin.Frame());
        }
    }
}

TEST_F(CaptureCharts, OpensSavedFilesWithTheConfiguredApplications) {
    const std::wstring recorder = ProgramFolder() + L"opened_file_recorder.exe";
    const std::wstring log = folder + L"opened.log";
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZERKA_OPENED_LOG", log.c_str()));
    TerminalStandin standin(PatternCharts(2), kClientSize);
    const std::wstring saveFolder = folder + L"with space";
    SettingsDocument document = DocumentFor(standin, saveFolder);
    document.Set(L"OpenImageAfterCapture", L"true").Set(L"ImageAppPath", recorder).Set(L"TextAppPath", recorder);
    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(document.Xml()), 0);
    const auto stamp = RunStamp(FilesIn(saveFolder + L"\\"), before, LocalNow(), [](const std::wstring& s) {
        return std::vector<std::wstring>{L"Shot-" + s + L"-1.png", L"Shot-" + s + L"-2.png", L"Shot-" + s + L".txt"};
    });
    ASSERT_TRUE(stamp);

    // The two pictures and, once it stands beside the last one, the report.
    const std::wstring base = saveFolder + L"\\Shot-" + *stamp;
    std::vector<std::string> expected = {Utf8(base + L"-1.png"), Utf8(base + L"-2.png"), Utf8(base + L".txt")};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> opened;
    for (int waited = 0; waited < 10000 && opened.size() < expected.size(); waited += 50) {
        Sleep(50);
        const std::vector<uint8_t> bytes = ReadBytes(log);
        opened.clear();
        std::string line;
        for (uint8_t byte : bytes) {
            if (byte != '\n') {
                line += static_cast<char>(byte);
                continue;
            }
            opened.push_back(line);
            line.clear();
        }
    }
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected) << "each path arrives as one argument, although it holds spaces";
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, ReportsAnApplicationThatCannotBeStartedAndStillSucceeds) {
    TerminalStandin standin(PatternCharts(1), kClientSize);
    SettingsDocument document = DocumentFor(standin, folder);
    document.Set(L"OpenImageAfterCapture", L"true").Set(L"ImageAppPath", folder + L"no such viewer.exe");
    ASSERT_EQ(Capture(document.Xml()), 0);
    EXPECT_EQ(FilesIn(folder).size(), 2u) << Utf8(Listing(FilesIn(folder)));
    const std::vector<SeenMessageBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
    ExpectWarningBox(boxes[0], kOpenFailed, standin.Frame());
}

TEST_F(CaptureCharts, NeverReplacesFilesOfAnEarlierRun) {
    struct Row {
        std::vector<std::wstring> existing;  // what stands there for each second, after the stamp
        std::wstring expectedSuffix;
    };
    const Row rows[] = {
        {{L"-1.png"}, L"_2"},
        {{L".txt"}, L"_2"},
        {{L"-1.png", L"_2.txt"}, L"_3"},
    };
    TerminalStandin standin(PatternCharts(1), kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.existing.front() + L" exists, expecting " + row.expectedSuffix));
        // The run's stamp is not known in advance: cover the next seconds.
        const SYSTEMTIME before = LocalNow();
        std::vector<std::wstring> earlier;
        for (const std::wstring& stamp : StampsBetween(before, SecondsLater(before, 8))) {
            for (const std::wstring& suffix : row.existing) {
                earlier.push_back(L"Shot-" + stamp + suffix);
                ASSERT_TRUE(WriteBytes(folder + earlier.back(), "earlier run"));
            }
        }
        ASSERT_EQ(Capture(DocumentFor(standin, folder).Xml()), 0);
        const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [&](const std::wstring& s) {
            std::vector<std::wstring> names = earlier;
            names.push_back(L"Shot-" + s + row.expectedSuffix + L"-1.png");
            names.push_back(L"Shot-" + s + row.expectedSuffix + L".txt");
            return names;
        });
        EXPECT_TRUE(stamp) << "files:" << Utf8(Listing(FilesIn(folder)));
        for (const std::wstring& name : earlier) {
            const std::vector<uint8_t> bytes = ReadBytes(folder + name);
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == "earlier run") << Utf8(name) << " was replaced";
        }
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureCharts, FailuresAreReportedAndLeaveNothingBehind) {
    using Box = FailureBox;
    const std::vector<FailureRow> rows = {
        {L"a file stands where the save folder should be",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             WriteBytes(folder + L"blocker", "in the way");
             return DocumentFor(standin, folder + L"blocker\\charts").Xml();
         },
         Box::SaveFailed},
        {L"root element of another name",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             SettingsDocument document(L"MetatraderCaptureSetting");
             document.Set(L"SaveFolder", folder).Set(L"Window", TerminalStandin::HandleText(standin.DrawingArea(0)));
             return document.Xml();
         },
         Box::None},
        {L"save mode without a meaning",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             return DocumentFor(standin, folder).Set(L"SaveMode", L"7").Xml();
         },
         Box::None},
        {L"wait beyond what a timer takes",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             return DocumentFor(standin, folder).Set(L"WaitAfterChartSizeChanged", L"4294967295").Xml();
         },
         Box::CaptureFailed},
        {L"trades for a client without a report format",
         [](const TerminalStandin& standin, const std::wstring& folder) { return DocumentFor(standin, folder).Xml(); },
         Box::CaptureFailed, true},
        {L"document that is no XML",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             return DocumentFor(standin, folder).Xml().substr(0, 40);
         },
         Box::Dispatcher},
    };
    RunFailureRows(rows, {PatternCharts(1), kClientSize},
                   [this](const std::wstring& xml, int onClient) { return Capture(xml, onClient); },
                   {kCaptureFailed, kSaveFailed});
}

TEST_F(CaptureCharts, ChartsThatAreNoWindowsGiveOnePixel) {
    struct Row {
        const wchar_t* what;
        std::function<std::wstring(TerminalStandin&)> window;
        const wchar_t* wait;
    };
    const Row rows[] = {
        {L"handle 0", [](TerminalStandin&) { return std::wstring(L"0"); }, L"0"},
        {L"handle of no window", [](TerminalStandin&) { return std::wstring(L"12345678"); }, L"0"},
        {L"chart closed while the capture waits",
         [](TerminalStandin& standin) {
             standin.DestroyChartAfter(0, 100);
             return TerminalStandin::HandleText(standin.DrawingArea(0));
         },
         L"600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        TerminalStandin standin(PatternCharts(1), kClientSize);
        SettingsDocument document;
        document.Set(L"SaveFolder", folder)
            .Set(L"WaitAfterChartSizeChanged", row.wait)
            .AddChild(L"<Target Symbol=\"EURUSD\" TimeframeText=\"H1\" Window=\"" + row.window(standin) + L"\"/>");
        ASSERT_EQ(Capture(document.Xml()), 0);
        const std::vector<std::wstring> files = PngFilesIn(folder);
        ASSERT_EQ(files.size(), 1u) << Utf8(Listing(FilesIn(folder)));
        const DecodedPng png = PngFile(folder + files[0]);
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.width, 1);
        EXPECT_EQ(png.height, 1);
        EXPECT_EQ(png.At(0, 0), 0u);
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

}  // namespace
}  // namespace zerka::e2e
