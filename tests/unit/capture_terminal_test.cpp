#include "capture/capture_terminal.h"
#include "capture_test_support.h"
#include "core/error.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

constexpr platform::WindowHandle kTerminal = 1;
constexpr platform::WindowHandle kClient = 2;  // the terminal's client area, captured
constexpr platform::WindowHandle kChart = 3;   // a chart inside it, where the description goes
constexpr uint32_t kBackground = 0xFF101010;

const std::u16string kBase = u"C:\\Shots\\ZerkaCapture-20231120-134507";

// A terminal client area of 800 x 600 at (100, 50) on the screen, with a
// chart of 500 x 400 whose client area lies 40 right and 30 below its
// top-left corner.
struct TerminalRun {
    TerminalRun() {
        platform.regional.culture = EnUs();
        platform.clock.now = {2023, 11, 20, 13, 45, 7};
        platform.windows.windows[kClient] =
            FakeWindow{kTerminal, kTerminal, 1, true, {0, 0, 800, 600}, {100, 50}, {}, {}};
        platform.windows.windows[kChart] = FakeWindow{kClient, kTerminal, 1, true, {0, 0, 500, 400}, {140, 80}, {}, {}};
    }

    int32_t Run(const std::string& attributes, const std::string& children = "") {
        const std::string document =
            "<MetatraderCaptureSetting Window='2' ChartDescriptionWindow='3' Symbol='EURUSD' " + attributes + ">" +
            children + "</MetatraderCaptureSetting>";
        return CaptureTerminal(platform.Services(), format, text::Utf8ToUtf16(document)) ? 0 : -1;
    }

    RecordingPlatform platform;
    settings::ReportFormat format = Configured(true);
    std::string children;
};

}  // namespace

TEST(CaptureMetatrader, SavesThePictureAndReportUnderANameEndingInAHyphen) {
    TerminalRun run;
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' CursorTime='2023.11.20 13:45:00' OpenImageAfterCapture='true'",
                      "<Texts><T Time='2023.11.20 10:00:00' Content='Breakout'/></Texts>"),
              0);
    EXPECT_EQ(run.platform.log.Matching({"Cursor", "Clock", "Windows.Root", "Windows.Show(", "Screen", "Files.Create",
                                         "Files.WriteNewFile", "Shell"}),
              (Calls{"Cursor.Position()", "Clock.LocalNow()", "Windows.Root(2)", "Cursor.MoveTo(0, 0)",
                     "Screen.Copy(100, 50, 800, 600)", "Cursor.MoveTo(640, 480)", "Files.CreateFolders(C:\\Shots)",
                     "Files.WriteNewFile(" + U8(kBase) + "-.png)", "Files.WriteNewFile(" + U8(kBase) + "-.txt)",
                     "Shell.OpenDocument(" + U8(kBase) + "-.png)", "Shell.OpenDocument(" + U8(kBase) + "-.txt)"}));
    EXPECT_EQ(Text(run.platform.files.files.at(kBase + u"-.txt")),
              "2023.11.20-13:45:00\r\n\r\n\r\n#### TEXTS\r\n# TEXTS\r\n2023.11.20-10:00:00\tBreakout\r\n\r\n");
    EXPECT_EQ(run.platform.log.Count("Windows.ShowState"), 0) << "no window is maximised";
    EXPECT_EQ(run.platform.log.Matching({"Dialogs", "Text"}), Calls{}) << "no description asked for";
}

TEST(CaptureMetatrader, FileNames) {
    struct Case {
        const char* name;
        std::string attributes;
        std::vector<std::u16string> existing;
        std::vector<std::u16string> written;
    };
    const Case cases[] = {
        {"symbol pattern",
         "SaveFolder='C:\\Shots' FileNameBase='{Symbol}_'",
         {},
         {u"C:\\Shots\\EURUSD_20231120-134507-.png", u"C:\\Shots\\EURUSD_20231120-134507-.txt"}},
        {"timeframe expands to nothing",
         "SaveFolder='C:\\Shots\\{Timeframe}' FileNameBase='a{Timeframe}b'",
         {},
         {u"C:\\Shots\\ab20231120-134507-.png", u"C:\\Shots\\ab20231120-134507-.txt"}},
        {"the same second again",
         "SaveFolder='C:\\Shots'",
         {kBase + u"-.png", kBase + u"-.txt"},
         {kBase + u"_2-.png", kBase + u"_2-.txt"}},
        {"only the report left from before",
         "SaveFolder='C:\\Shots'",
         {kBase + u"-.txt"},
         {kBase + u"_2-.png", kBase + u"_2-.txt"}},
        {"folder ending in a separator",
         "SaveFolder='D:'",
         {},
         {u"D:ZerkaCapture-20231120-134507-.png", u"D:ZerkaCapture-20231120-134507-.txt"}},
    };
    for (const Case& c : cases) {
        TerminalRun run;
        for (const std::u16string& path : c.existing) run.platform.files.files[path] = {9};
        EXPECT_EQ(run.Run(c.attributes), 0) << c.name;
        EXPECT_EQ(run.platform.files.written, c.written) << c.name;
    }
}

TEST(CaptureMetatrader, WithoutTextsOnlyThePictureIsWritten) {
    TerminalRun run;
    run.format = Configured(false);
    run.platform.files.files[kBase + u"-.txt"] = {9};  // left by an earlier run; not counted
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' OpenImageAfterCapture='true'"), 0);
    EXPECT_EQ(run.platform.files.written, std::vector<std::u16string>{kBase + u"-.png"});
    EXPECT_EQ(run.platform.log.Count("Shell.OpenDocument"), 2) << "the old report is opened as it exists";
}

TEST(CaptureMetatrader, DescriptionAreaIsWhereTheChartLies) {
    TerminalRun run;
    // Busy above screen row 200: the chart area's upper band is busier.
    run.platform.screen.content = [](int64_t, int64_t y) { return y < 200 ? 0xFF00C000u : kBackground; };
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}' PrintDescription='true' Background='1052688' "
                      "ChartViewportStart='2023.11.20 09:00:00' ChartViewportEnd='2023.11.20 17:00:00'"),
              0);
    // The chart's client area starts at (40, 30) within the picture and its
    // 400 rows give an area reaching down to 30 + 379 = 409; the text's box
    // ends there.
    EXPECT_EQ(run.platform.log.Matching(
                  {"Windows.ClientRect", "Windows.ClientToScreen(3", "Windows.ClientToScreen(2", "Text", "Dialogs"}),
              (Calls{"Windows.ClientRect(2)", "Windows.ClientToScreen(2, 0, 0)", "Windows.ClientRect(3)",
                     "Windows.ClientToScreen(3, 0, 0)", "Windows.ClientToScreen(3, 500, 400)", "Windows.ClientRect(2)",
                     "Windows.ClientToScreen(2, 0, 0)", "Windows.ClientToScreen(2, 800, 600)",
                     "Text.Measure(MS Gothic, 36, bold, 2023.11.20)", "Text.Draw(2023.11.20, 50, 389)"}));
}

TEST(CaptureMetatrader, ClipboardModes) {
    struct Case {
        const char* name;
        std::string folder;
        Calls calls;
    };
    const Case cases[] = {
        {"one entry with the texts",
         "{Clipboard}",
         {"Clipboard.Replace(picture 800x600, text CURSOR = 2023.11.20-13:45:00\r\n\r\n\r\n#### TEXTS\r\n\r\n)",
          "Boxes.Show(, no icon, 1)"}},
        {"horizontal",
         "{clipboardh}",
         {"Clipboard.Replace(text 2023.11.20)", "Pump.Sleep(250)", "Clipboard.Replace(picture 800x600)",
          "Boxes.Show(, no icon, 1)"}},
    };
    for (const Case& c : cases) {
        TerminalRun run;
        EXPECT_EQ(
            run.Run("SaveFolder='" + c.folder + "' CursorTime='2023.11.20 13:45:00' OpenImageAfterCapture='true'"), 0)
            << c.name;
        EXPECT_EQ(run.platform.log.Matching({"Clipboard", "Pump.Sleep", "Boxes", "Files", "Shell"}), c.calls) << c.name;
        EXPECT_EQ(run.platform.clipboard.entries.back().picture->At(0, 0), ScreenPixel(100, 50)) << c.name;
    }
}

TEST(CaptureMetatrader, FailureTable) {
    struct Case {
        const char* name;
        std::string attributes;
        std::function<void(TerminalRun&)> arrange;
        std::u16string box;  // how the box's text begins; empty: no box
    };
    const Case cases[] = {
        {"date choice declined",
         "PrintDescription='true' ChartViewportStart='2023.11.19 00:00:00' ChartViewportEnd='2023.11.20 00:00:00'",
         [](TerminalRun& run) {
             run.platform.dialogs.answer = [](const std::vector<std::u16string>&, int32_t) {
                 return platform::DatePick{};
             };
         },
         u""},
        {"capture", "SaveFolder='C:\\Shots'", [](TerminalRun& run) { run.platform.log.FailAt("Screen.Copy", 1); },
         u"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\nScreen.Copy failed"},
        {"unconfigured report with trades", "SaveFolder='C:\\Shots'",
         [](TerminalRun& run) {
             run.format = settings::ReportFormat();
             run.children = "<Trades><T IsBuy='true'/></Trades>";
         },
         u"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\nThe report format"},
        {"picture file", "SaveFolder='C:\\Shots'",
         [](TerminalRun& run) { run.platform.log.FailAt("Files.WriteNewFile", 1); },
         u"Failed to save the capture to the file.\r\n\r\nチャートをファイルに保存できませんでした。\r\n"
         u"Files.WriteNewFile failed"},
        {"clipboard", "SaveFolder='{Clipboard}'",
         [](TerminalRun& run) { run.platform.log.FailAlways("Clipboard.Replace"); },
         u"Failed to save the capture to the file.\r\n\r\nチャートをファイルに保存できませんでした。\r\n"
         u"Clipboard.Replace failed"},
    };
    for (const Case& c : cases) {
        TerminalRun run;
        c.arrange(run);
        EXPECT_EQ(run.Run(c.attributes, run.children), -1) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(run.platform.boxes.shown.empty()) << c.name;
            EXPECT_EQ(run.platform.log.Count("Screen.Copy"), 0) << c.name;
            continue;
        }
        ASSERT_EQ(run.platform.boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(run.platform.boxes.shown[0].text.rfind(c.box, 0), 0u) << c.name;
        EXPECT_EQ(run.platform.boxes.shown[0].caption, u"Zerka") << c.name;
        EXPECT_EQ(run.platform.boxes.shown[0].icon, platform::MessageIcon::Warning) << c.name;
        EXPECT_EQ(run.platform.boxes.shown[0].owner, kTerminal) << c.name;
        EXPECT_EQ(run.platform.cursor.position, (platform::Point{640, 480})) << c.name;
        EXPECT_TRUE(run.platform.files.written.empty()) << c.name;
    }
}

TEST(CaptureMetatrader, ThePointerReturnsOnlyAfterTheCaptureFailureBox) {
    TerminalRun run;
    run.platform.log.FailAt("Screen.Copy", 1);
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots'"), -1);
    const Calls tail = run.platform.log.Matching({"Boxes", "Cursor.MoveTo"});
    EXPECT_EQ(tail, (Calls{"Cursor.MoveTo(0, 0)", "Boxes.Show(Zerka, warning, 1)", "Cursor.MoveTo(640, 480)"}));
}

TEST(CaptureMetatrader, ErrorsOfReadingAndAnotherRoot) {
    TerminalRun run;
    EXPECT_THROW(run.Run("FileNameBase='a:b'"), ArgumentError);
    EXPECT_THROW(CaptureTerminal(run.platform.Services(), run.format, u"<MetatraderCaptureSetting>"), xml::XmlError);
    EXPECT_THROW(run.Run("PrintDescription='true' ChartViewportStart='2023.11.21 00:00:00' "
                         "ChartViewportEnd='2023.11.20 00:00:00'"),
                 ArgumentError);
    EXPECT_FALSE(CaptureTerminal(run.platform.Services(), run.format, u"<ChartCaptureSetting Window='2'/>"));
    EXPECT_EQ(run.platform.log.Count("Screen.Copy"), 0);
    EXPECT_TRUE(run.platform.boxes.shown.empty());
}

TEST(CaptureMetatrader, HandlerAnswersZeroEvenWhenOpeningFails) {
    TerminalRun run;
    run.platform.log.FailAlways("Shell.OpenDocument");
    settings::ReportFormatStore formats;
    const std::u16string document =
        u"<MetatraderCaptureSetting Window='2' SaveFolder='C:\\Shots' OpenImageAfterCapture='true'/>";
    host::HandlerArgs args;
    args.s1 = document.c_str();
    EXPECT_EQ(CaptureTerminalCommand(run.platform.Services(), formats, args), 0);
    ASSERT_EQ(run.platform.boxes.shown.size(), 1u);
    EXPECT_EQ(run.platform.boxes.shown[0].text.rfind(u"Failed to open the image or text file", 0), 0u);
    EXPECT_EQ(run.platform.files.written, std::vector<std::u16string>{kBase + u"-.png"});
}
