// "CaptureMetatrader" through the DLL's export, against the stand-in terminal:
// one window captured as the screen shows it, the date drawn where a chart of
// it lies, and what lands in files, on the clipboard and in boxes.

#include "capture_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zerka::e2e {
namespace {

// Large enough that two tiled charts leave drawing areas tall enough for a
// description at the bottom of the area.
constexpr SIZE kMdiClientSize{480, 360};

// The report file that kTradesXml and kTextsXml make under the fixture's format.
std::wstring TerminalReportDocument() {
    return L"#### TRADES\r\n"
           L"Sell\t2024.03.04-22:05:00\t1.09150\t2024.03.05-01:30:00\t1.09030\t12 pips\r\n"
           L"Buy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-14:40:30\t1.09375\t25.5 pips\r\n"
           L"\r\n"
           L"#### TEXTS\r\n"
           L"# TEXTS\r\n2024.03.05-10:00:00\tBreakout\r\n" +
           kSeparator + L"\r\n2024.03.05-12:30:00\r\nLine one\r\nLine two\r\n" + kSeparator + L"\r\n\r\n";
}

std::vector<ChartSpec> TwoCharts(ChartLook secondLook) {
    return {{ChartLook::Pattern, RGB(0x20, 0x11, 0x22), L"EURUSD", L"H1"},
            {secondLook, RGB(0x10, 0x20, 0x30), L"EURUSD", L"M15"}};
}

SettingsDocument TerminalDocument(HWND window, HWND descriptionWindow, const std::wstring& saveFolder) {
    SettingsDocument document(L"MetatraderCaptureSetting");
    document.Set(L"SaveFolder", saveFolder)
        .Set(L"FileNameBase", L"Shot-")
        .Set(L"CursorTime", kCursorTime)
        .Set(L"Symbol", L"EURUSD")
        .Set(L"ShowImageCopiedToClipboardMessage", L"false")
        .Set(L"Window", TerminalStandin::HandleText(window))
        .Set(L"ChartDescriptionWindow", TerminalStandin::HandleText(descriptionWindow))
        .AddChild(kTradesXml)
        .AddChild(kTextsXml);
    return document;
}

// A one-day viewport: the date is drawn without asking.
SettingsDocument& WithDescription(SettingsDocument& document) {
    return document.Set(L"PrintDescription", L"true")
        .Set(L"ChartViewportStart", L"2024.03.05 09:00")
        .Set(L"ChartViewportEnd", L"2024.03.05 17:00")
        .Set(L"ChartDescriptionFontName", L"Arial")
        .Set(L"ChartDescriptionFontSize", L"12")
        .Set(L"ChartDescriptionColor", L"16777215");
}

// Where `inner`'s client area lies in `outer`'s.
POINT OffsetIn(HWND outer, HWND inner) {
    POINT origin{0, 0};
    MapWindowPoints(inner, outer, &origin, 1);
    return origin;
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// Where two pictures of the same size differ.
struct Difference {
    size_t count = 0;
    RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
};

Difference Compare(const DecodedPng& picture, const DecodedPng& reference) {
    Difference difference;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if ((picture.At(x, y) | 0xFF000000u) == (reference.At(x, y) | 0xFF000000u)) continue;
            ++difference.count;
            difference.bounds.left = std::min<LONG>(difference.bounds.left, x);
            difference.bounds.top = std::min<LONG>(difference.bounds.top, y);
            difference.bounds.right = std::max<LONG>(difference.bounds.right, x + 1);
            difference.bounds.bottom = std::max<LONG>(difference.bounds.bottom, y + 1);
        }
    }
    return difference;
}

class CaptureMetatrader : public CaptureTest {
protected:
    int CaptureTerminal(const std::wstring& xml, int onClient = -1) {
        Call call;
        call.client = onClient >= 0 ? onClient : client;
        call.s1 = xml.c_str();
        return dll.Send(L"CaptureMetatrader", call);
    }

    // The picture of a run that wrote exactly "Shot-<stamp>-.png" and its report.
    DecodedPng SavedPicture(const SYSTEMTIME& before, bool withReport = true) {
        const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [&](const std::wstring& s) {
            std::vector<std::wstring> names{L"Shot-" + s + L"-.png"};
            if (withReport) names.push_back(L"Shot-" + s + L"-.txt");
            return names;
        });
        if (!stamp) {
            ADD_FAILURE() << "files of the run:" << Utf8(Listing(FilesIn(folder)));
            return {};
        }
        lastStamp = *stamp;
        DecodedPng png = PngFile(folder + L"Shot-" + *stamp + L"-.png");
        EXPECT_TRUE(png.ok) << png.error;
        return png;
    }

    std::wstring lastStamp;
};

TEST_F(CaptureMetatrader, SavesTheWindowAsTheScreenShowsItWithItsReport) {
    TerminalStandin standin(TwoCharts(ChartLook::Pattern), kMdiClientSize);
    const std::pair<const wchar_t*, HWND> windows[] = {{L"top frame", standin.Frame()},
                                                       {L"MDI client", standin.MdiClient()}};
    for (const auto& [what, window] : windows) {
        SCOPED_TRACE(Utf8(what));
        const UINT states[] = {ShowState(standin.ChartFrame(0)), ShowState(standin.ChartFrame(1))};
        ASSERT_TRUE(SetCursorPos(203, 151));
        standin.ClearKeys();
        const DecodedPng screen = ScreenPicture(window);

        const SYSTEMTIME before = LocalNow();
        ASSERT_EQ(CaptureTerminal(TerminalDocument(window, standin.DrawingArea(1), folder).Xml()), 0);

        const DecodedPng png = SavedPicture(before);
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.width, kMdiClientSize.cx) << "the client area, without the frame's border and caption";
        ASSERT_EQ(png.height, kMdiClientSize.cy);
        EXPECT_EQ(Compare(png, screen).count, 0u) << "the picture is what the screen showed";
        for (size_t i = 0; i < standin.ChartCount(); ++i) {
            ExpectChartAt(png, OffsetIn(window, standin.DrawingArea(i)), ClientSize(standin.DrawingArea(i)),
                          standin.Spec(i), L"chart " + std::to_wstring(i + 1));
        }
        const std::vector<uint8_t> report = ReadBytes(folder + L"Shot-" + lastStamp + L"-.txt");
        EXPECT_EQ(std::string(report.begin(), report.end()),
                  Utf8(L"2024.03.05-14:07:09\r\n\r\n" + TerminalReportDocument()));

        EXPECT_EQ(ShowState(standin.ChartFrame(0)), states[0]) << "no window is maximised or restored";
        EXPECT_EQ(ShowState(standin.ChartFrame(1)), states[1]);
        EXPECT_TRUE(standin.DrawingAreaKeys(0).empty() && standin.DrawingAreaKeys(1).empty() &&
                    standin.ChartFrameKeys(0).empty() && standin.ChartFrameKeys(1).empty() &&
                    standin.FrameKeys().empty())
            << "no keystrokes are sent";
        ExpectPointerAt(203, 151);
        EmptyFolder();
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

// The description goes where the chart lies in the captured window, with the
// chart's own height setting its area, and without the chart capture's inset.
TEST_F(CaptureMetatrader, DrawsTheDateWhereTheChartLiesInThePicture) {
    struct Placement {
        RECT bounds;
        POINT offset;
        SIZE chart;
    };
    const auto describe = [&](ChartLook look, bool wholeFrame, const wchar_t* chartAreaHeight) -> Placement {
        TerminalStandin standin(TwoCharts(look), kMdiClientSize);
        const HWND chart = standin.DrawingArea(1);
        const HWND window = wholeFrame ? standin.Frame() : chart;
        const DecodedPng screen = ScreenPicture(window);
        SettingsDocument document = TerminalDocument(window, chart, folder);
        const SYSTEMTIME before = LocalNow();
        WithDescription(document).Set(L"Background", Decimal(standin.Spec(1).colour));
        EXPECT_EQ(CaptureTerminal(document.Set(L"ChartAreaHeight", chartAreaHeight).Xml()), 0);
        const DecodedPng png = SavedPicture(before);
        EmptyFolder();
        if (!png.ok || png.width != screen.width || png.height != screen.height) {
            ADD_FAILURE() << "picture of " << png.width << " x " << png.height;
            return {};
        }
        const Difference text = Compare(png, screen);
        const POINT offset = OffsetIn(window, chart);
        const SIZE size = ClientSize(chart);
        EXPECT_GT(text.count, 20u) << "no description drawn";
        EXPECT_GE(text.bounds.left, offset.x + 10) << "text starts 10 pixels inside the chart's left edge";
        EXPECT_GE(text.bounds.top, offset.y + 15);
        EXPECT_LE(text.bounds.right, offset.x + size.cx) << "text outside the chart";
        EXPECT_LE(text.bounds.bottom, offset.y + size.cy);
        return {text.bounds, offset, size};
    };
    const auto shifted = [](RECT bounds, LONG dx, LONG dy) {
        return RECT{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
    };
    const auto expectBounds = [](RECT actual, RECT expected, const char* what) {
        EXPECT_TRUE(EqualRect(&actual, &expected))
            << what << ": text at (" << actual.left << ", " << actual.top << ")-(" << actual.right << ", "
            << actual.bottom << "), expected (" << expected.left << ", " << expected.top << ")-(" << expected.right
            << ", " << expected.bottom << ")";
    };

    // A blank chart: the text sits 15 pixels below the area's top, wherever the chart lies.
    const Placement alone = describe(ChartLook::Solid, false, L"1");
    const Placement inFrame = describe(ChartLook::Solid, true, L"1");
    ASSERT_GT(inFrame.offset.x, 0) << "the second chart should not lie at the frame's corner";
    expectBounds(inFrame.bounds, shifted(alone.bounds, inFrame.offset.x, inFrame.offset.y), "chart within the frame");

    // The chart capture draws the same text on the same chart 2 pixels further in.
    {
        const ChartSpec spec{ChartLook::Solid, RGB(0x10, 0x20, 0x30), L"EURUSD", L""};
        TerminalStandin standin({spec}, kMdiClientSize);
        SettingsDocument document;
        document.AddTarget(standin.DrawingArea(0), spec.symbol, spec.timeframe,
                           L"Background=\"" + Decimal(spec.colour) + L"\"");
        WithDescription(document).Set(L"SaveFolder", folder);
        ASSERT_EQ(Capture(document.Xml()), 0);
        const std::vector<std::wstring> files = PngFilesIn(folder);
        ASSERT_EQ(files.size(), 1u) << Utf8(Listing(FilesIn(folder)));
        const PixelComparison charts =
            CompareWithChart(PngFile(folder + files[0]), {0, 0}, standin.MdiClientSize(), spec);
        expectBounds(charts.bounds, shifted(alone.bounds, 2, 2), "chart capture's text");
        EmptyFolder();
    }

    // A busy upper half: the text's box ends at the area's bottom, which the
    // chart's client height and the area factor set.
    const auto mainArea = [](double factor, LONG height) { return static_cast<LONG>(factor * (height - 23) + 2.0); };
    const Placement full = describe(ChartLook::BusyTop, true, L"1");
    const Placement shorter = describe(ChartLook::BusyTop, true, L"0.8");
    const LONG fullBottom = full.offset.y + mainArea(1, full.chart.cy);
    EXPECT_LE(full.bounds.bottom, fullBottom) << "text below the description area";
    EXPECT_GT(full.bounds.bottom, fullBottom - 20) << "text not at the bottom of the description area";
    expectBounds(shorter.bounds, shifted(full.bounds, 0, mainArea(0.8, full.chart.cy) - mainArea(1, full.chart.cy)),
                 "area of 0.8 of the chart's main height");
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureMetatrader, CopiesPictureAndReportToTheClipboard) {
    TerminalStandin standin(TwoCharts(ChartLook::Pattern), kMdiClientSize);
    const DecodedPng screen = ScreenPicture(standin.Frame());
    EmptyTheClipboard();
    ASSERT_EQ(CaptureTerminal(TerminalDocument(standin.Frame(), standin.DrawingArea(1), L"{Clipboard}").Xml()), 0);

    const ClipboardContents clipboard = ReadClipboard();
    ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
    ASSERT_EQ(clipboard.dib.width, screen.width);
    ASSERT_EQ(clipboard.dib.height, screen.height);
    EXPECT_EQ(Compare(clipboard.dib, screen).count, 0u);
    ASSERT_TRUE(clipboard.png) << clipboard.Describe();
    EXPECT_TRUE(clipboard.OffersPngFirst()) << "PNG should come before the bitmap; " << clipboard.Describe();
    const DecodedPng png = DecodePng(*clipboard.png);
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(Compare(png, screen).count, 0u);
    ASSERT_TRUE(clipboard.text) << clipboard.Describe();
    EXPECT_EQ(Utf8(*clipboard.text), Utf8(L"CURSOR = 2024.03.05-14:07:09\r\n\r\n" + TerminalReportDocument()));
    EXPECT_TRUE(FilesIn(folder).empty()) << Utf8(Listing(FilesIn(folder)));
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureMetatrader, FailuresAreReportedAndLeaveNothingBehind) {
    using Box = FailureBox;
    const std::vector<FailureRow> rows = {
        {L"root element of another name",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             SettingsDocument document(L"ChartCaptureSetting");
             document.Set(L"SaveFolder", folder)
                 .Set(L"Window", TerminalStandin::HandleText(standin.Frame()))
                 .AddTarget(standin.DrawingArea(0), L"EURUSD", L"H1");
             return document.Xml();
         },
         Box::None},
        {L"a file stands where the save folder should be",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             WriteBytes(folder + L"blocker", "in the way");
             return TerminalDocument(standin.Frame(), standin.DrawingArea(0), folder + L"blocker\\shots").Xml();
         },
         Box::SaveFailed},
        {L"trades for a client without a report format",
         [](const TerminalStandin& standin, const std::wstring& folder) {
             return TerminalDocument(standin.Frame(), standin.DrawingArea(0), folder).Xml();
         },
         Box::CaptureFailed, true},
    };
    RunFailureRows(rows, {TwoCharts(ChartLook::Pattern), kMdiClientSize},
                   [this](const std::wstring& xml, int onClient) { return CaptureTerminal(xml, onClient); },
                   {kCaptureFailed, kTerminalSaveFailed});
}

}  // namespace
}  // namespace zerka::e2e
