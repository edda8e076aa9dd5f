#include "capture/capture_charts.h"
#include "capture_test_support.h"
#include "core/error.h"
#include "core/image/composition.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "png_decode.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

constexpr platform::WindowHandle kTerminal = 1;
constexpr uint32_t kBackground = 0xFF101010;

const std::u16string kFolder = u"C:\\Shots";
const std::u16string kStem = u"C:\\Shots\\ZerkaCapture-20240305-140709";

const std::u16string kCaptureFailure = u"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\n";
const std::u16string kSaveFailure =
    u"Failed to save the capture to the file.\r\nチャートをファイルに保存できませんでした。\r\n";

const char* kThreeTargets =
    "<Target Symbol='EURUSD' TimeframeText='H1' Window='11' Background='1052688'>"
    "<Texts><T Time='2024.03.05 10:00:00' Content='Breakout'/></Texts></Target>"
    "<Target Symbol='USDJPY' TimeframeText='M15' Window='21' Background='1052688'/>"
    "<Target Symbol='GBPUSD' TimeframeText='D1' Window='31' Background='1052688'/>";

std::pair<int32_t, int32_t> PngSize(const std::vector<uint8_t>& png) {
    const image::Image decoded = DecodeWithLibpng(png);
    return {decoded.Width(), decoded.Height()};
}

// Three charts of a terminal whose top-level window is 1: frames 10, 20, 30
// holding drawing areas 11, 21, 31 of different sizes.
struct ChartRun {
    ChartRun() {
        platform.regional.culture = EnUs();
        platform.AddChart(kTerminal, 10, 11, 320, 200, {0, 40});
        platform.AddChart(kTerminal, 20, 21, 300, 180, {400, 40}, 2);
        platform.AddChart(kTerminal, 30, 31, 280, 160, {0, 300}, 3);
    }

    int32_t Run(const std::string& attributes, const std::string& children = kThreeTargets) {
        const std::string document = "<ChartCaptureSetting " + attributes + ">" + children + "</ChartCaptureSetting>";
        return CaptureCharts(platform.Services(), format, text::Utf8ToUtf16(document)) ? 0 : -1;
    }

    RecordingPlatform platform;
    settings::ReportFormat format = Configured(true);
};

}  // namespace

TEST(CaptureCharts, OneFilePerChartWritesNumberedPicturesAndTheReportAfterTheLast) {
    ChartRun run;
    run.platform.files.folders.insert(kFolder);
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' CursorTime='2024.03.05 13:45:00'"), 0);

    EXPECT_EQ(run.platform.files.written,
              (std::vector<std::u16string>{kStem + u"-1.png", kStem + u"-2.png", kStem + u"-3.png", kStem + u".txt"}));
    const auto& files = run.platform.files.files;
    EXPECT_EQ(PngSize(files.at(kStem + u"-1.png")), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(files.at(kStem + u"-2.png")), std::make_pair(300, 180));
    EXPECT_EQ(PngSize(files.at(kStem + u"-3.png")), std::make_pair(280, 160));
    EXPECT_EQ(Text(files.at(kStem + u".txt")),
              "2024.03.05-13:45:00\r\n\r\n"
              "\r\n"
              "#### TEXTS\r\n"
              "==== EURUSD : H1\r\n"
              "# TEXTS\r\n"
              "2024.03.05-10:00:00\tBreakout\r\n"
              "\r\n"
              "==== USDJPY : M15\r\n"
              "\r\n"
              "==== GBPUSD : D1\r\n"
              "\r\n");
    EXPECT_TRUE(run.platform.boxes.shown.empty());
    EXPECT_EQ(run.platform.log.Matching({"Dialogs", "Text"}), Calls{}) << "no description asked for";
}

TEST(CaptureCharts, PointerAwayWhileCapturingFramesRestoredFilesOnlyAfterwards) {
    ChartRun run;
    run.platform.cursor.position = {640, 480};
    EXPECT_EQ(
        run.Run("SaveFolder='C:\\Shots' WaitAfterChartSizeChanged='300' ForceRedrawAfterChartSizeChanged='false'"), 0);
    EXPECT_EQ(run.platform.log.Matching({"Cursor", "Clock", "Windows.Root", "Windows.Show(", "Pump.Wait", "Screen",
                                         "Files.CreateFolders", "Files.WriteNewFile"}),
              (Calls{
                  "Cursor.Position()",
                  "Clock.LocalNow()",
                  "Windows.Root(11)",
                  "Cursor.MoveTo(0, 0)",
                  "Windows.Show(10, 3)",
                  "Pump.WaitDispatching(300)",
                  "Screen.Copy(0, 40, 320, 200)",
                  "Windows.Show(10, 1)",
                  "Windows.Show(20, 3)",
                  "Pump.WaitDispatching(300)",
                  "Screen.Copy(400, 40, 300, 180)",
                  "Windows.Show(20, 2)",
                  "Windows.Show(30, 3)",
                  "Pump.WaitDispatching(300)",
                  "Screen.Copy(0, 300, 280, 160)",
                  "Cursor.MoveTo(640, 480)",
                  "Files.CreateFolders(C:\\Shots)",
                  "Files.WriteNewFile(C:\\Shots\\ZerkaCapture-20240305-140709-1.png)",
                  "Files.CreateFolders(C:\\Shots)",
                  "Files.WriteNewFile(C:\\Shots\\ZerkaCapture-20240305-140709-2.png)",
                  "Files.CreateFolders(C:\\Shots)",
                  "Files.WriteNewFile(C:\\Shots\\ZerkaCapture-20240305-140709-3.png)",
                  "Files.WriteNewFile(C:\\Shots\\ZerkaCapture-20240305-140709.txt)",
              }));
    EXPECT_EQ(run.platform.log.Count("Windows.SendKeyMessage"), 0);
}

TEST(CaptureCharts, FileNamesFollowThePatternsOfEachTarget) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string targets;
        std::vector<std::u16string> written;
    };
    const std::string twoTargets =
        "<Target Symbol='EUR/USD' TimeframeText='H1' Window='11'/><Target Symbol='USDJPY' TimeframeText='M15' "
        "Window='21'/>";
    const Case cases[] = {
        {"symbol in the name: each picture its own, the report the last one's",
         "SaveFolder='C:\\Shots' FileNameBase='{Symbol}_'",
         twoTargets,
         {u"C:\\Shots\\EUR_USD_20240305-140709-1.png", u"C:\\Shots\\USDJPY_20240305-140709-2.png",
          u"C:\\Shots\\USDJPY_20240305-140709.txt"}},
        {"timeframe in the name: pictures carry it, the report not",
         "SaveFolder='C:\\Shots' FileNameBase='Z{Timeframe}-'",
         twoTargets,
         {u"C:\\Shots\\ZH1-20240305-140709-1.png", u"C:\\Shots\\ZM15-20240305-140709-2.png",
          u"C:\\Shots\\Z-20240305-140709.txt"}},
        {"symbol in the folder: the first target's for every file",
         "SaveFolder='C:\\Shots\\{Symbol}'",
         twoTargets,
         {u"C:\\Shots\\EUR_USD\\ZerkaCapture-20240305-140709-1.png",
          u"C:\\Shots\\EUR_USD\\ZerkaCapture-20240305-140709-2.png",
          u"C:\\Shots\\EUR_USD\\ZerkaCapture-20240305-140709.txt"}},
        {"the desktop folder",
         "SaveFolder='{Desktop}'",
         "<Target Window='11'/>",
         {u"C:\\Users\\trader\\Desktop\\ZerkaCapture-20240305-140709-1.png",
          u"C:\\Users\\trader\\Desktop\\ZerkaCapture-20240305-140709.txt"}},
        {"grid: one picture and report under the first symbol",
         "SaveFolder='C:\\Shots' SaveMode='2' FileNameBase='{Symbol}-{Timeframe}-'",
         twoTargets,
         {u"C:\\Shots\\EUR_USD--20240305-140709.png", u"C:\\Shots\\EUR_USD--20240305-140709.txt"}},
    };
    for (const Case& c : cases) {
        ChartRun run;
        EXPECT_EQ(run.Run(c.attributes, c.targets), 0) << c.name;
        EXPECT_EQ(run.platform.files.written, c.written) << c.name;
    }
}

TEST(CaptureCharts, ARunNeverReplacesAFileAndKeepsOneStem) {
    struct Case {
        const char* name;
        std::string attributes;
        std::vector<std::u16string> existing;
        std::vector<std::u16string> written;
    };
    const Case cases[] = {
        {"one picture name taken",
         "SaveFolder='C:\\Shots'",
         {kStem + u"-2.png"},
         {kStem + u"_2-1.png", kStem + u"_2-2.png", kStem + u"_2-3.png", kStem + u"_2.txt"}},
        {"the report name and a _2 picture taken",
         "SaveFolder='C:\\Shots'",
         {kStem + u".txt", kStem + u"_2-3.png"},
         {kStem + u"_3-1.png", kStem + u"_3-2.png", kStem + u"_3-3.png", kStem + u"_3.txt"}},
        {"a file of another run does not count",
         "SaveFolder='C:\\Shots'",
         {kStem + u"-4.png"},
         {kStem + u"-1.png", kStem + u"-2.png", kStem + u"-3.png", kStem + u".txt"}},
        {"stacked", "SaveFolder='C:\\Shots' SaveMode='1'", {kStem + u".png"}, {kStem + u"_2.png", kStem + u"_2.txt"}},
    };
    for (const Case& c : cases) {
        ChartRun run;
        for (const std::u16string& path : c.existing) run.platform.files.files[path] = {1, 2, 3};
        EXPECT_EQ(run.Run(c.attributes), 0) << c.name;
        EXPECT_EQ(run.platform.files.written, c.written) << c.name;
        for (const std::u16string& path : c.existing) {
            EXPECT_EQ(run.platform.files.files[path], (std::vector<uint8_t>{1, 2, 3})) << c.name;
        }
    }
}

TEST(CaptureCharts, ComposedPicturesAndTheirReport) {
    struct Case {
        const char* mode;
        std::pair<int32_t, int32_t> size;
    };
    // Charts of 320 x 200, 300 x 180, 280 x 160.
    for (const Case& c : {Case{"1", {320, 540}}, Case{"2", {620, 360}}}) {
        ChartRun run;
        EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' SaveMode='" + std::string(c.mode) + "' OpenImageAfterCapture='true'"),
                  0);
        EXPECT_EQ(run.platform.files.written, (std::vector<std::u16string>{kStem + u".png", kStem + u".txt"}));
        EXPECT_EQ(PngSize(run.platform.files.files[kStem + u".png"]), c.size) << c.mode;
        EXPECT_EQ(run.platform.log.Matching({"Shell"}),
                  (Calls{"Shell.OpenDocument(" + U8(kStem) + ".png)", "Shell.OpenDocument(" + U8(kStem) + ".txt)"}));
    }
}

// The joined picture holds each chart as the screen showed it, whether the
// charts share one size or not, and with a target that names no window.
TEST(CaptureCharts, ComposedPictureHoldsEachChartAsTheScreenShowedIt) {
    struct Chart {
        platform::WindowHandle area;
        int32_t width, height;
        platform::Point origin;
    };
    const std::vector<Chart> different = {{11, 320, 200, {0, 40}}, {21, 300, 180, {400, 40}}, {31, 280, 160, {0, 300}}};
    const std::vector<Chart> alike = {{11, 320, 200, {0, 40}}, {21, 320, 200, {400, 40}}, {31, 320, 200, {0, 300}}};
    const std::vector<Chart> noneFirst = {{0, 0, 0, {}}, {21, 320, 200, {400, 40}}, {31, 320, 200, {0, 300}}};
    // The none gets a picture of its own size, not the memory of the one before.
    const std::vector<Chart> noneAfterOnePixel = {{11, 1, 1, {5, 5}}, {0, 0, 0, {}}};
    for (const char* mode : {"1", "2"}) {
        for (const std::vector<Chart>* charts : {&different, &alike, &noneFirst, &noneAfterOnePixel}) {
            ChartRun run;
            std::string targets;
            std::vector<image::Image> pictures;
            for (const Chart& chart : *charts) {
                if (chart.area != 0) {
                    run.platform.AddChart(kTerminal, chart.area - 1, chart.area, chart.width, chart.height,
                                          chart.origin);
                }
                targets += "<Target Window='" + std::to_string(chart.area) + "'/>";
                image::Image picture(std::max(1, chart.width), std::max(1, chart.height));
                for (int32_t y = 0; y < chart.height; ++y) {
                    for (int32_t x = 0; x < chart.width; ++x) {
                        picture.At(x, y) = image::kOpaque | ScreenPixel(chart.origin.x + x, chart.origin.y + y);
                    }
                }
                pictures.push_back(std::move(picture));
            }
            run.format = Configured(false);
            ASSERT_EQ(run.Run("SaveFolder='C:\\Shots' SaveMode='" + std::string(mode) + "'", targets), 0);
            const image::Image expected =
                std::string(mode) == "1" ? image::StackVertically(pictures) : image::ComposeGrid(pictures);
            const image::Image written = DecodeWithLibpng(run.platform.files.files.at(kStem + u".png"));
            ASSERT_EQ(written.Width(), expected.Width()) << mode;
            ASSERT_EQ(written.Height(), expected.Height()) << mode;
            EXPECT_EQ(std::memcmp(written.Data(), expected.Data(), expected.PixelCount() * 4), 0)
                << "mode " << mode << ", charts of " << charts->front().width << " x " << charts->front().height
                << " first";
        }
    }
}

TEST(CaptureCharts, OneFilePerChartOpensEachPictureWithItsNumber) {
    ChartRun run;
    run.format = Configured(false);
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' OpenImageAfterCapture='true' ImageAppPath='C:\\viewer.exe'"), 0);
    EXPECT_EQ(run.platform.log.Matching({"Shell", "Files.WriteNewFile"}),
              (Calls{"Files.WriteNewFile(" + U8(kStem) + "-1.png)",
                     "Shell.StartProgram(C:\\viewer.exe, \"" + U8(kStem) + "-1.png\")",
                     "Files.WriteNewFile(" + U8(kStem) + "-2.png)",
                     "Shell.StartProgram(C:\\viewer.exe, \"" + U8(kStem) + "-2.png\")",
                     "Files.WriteNewFile(" + U8(kStem) + "-3.png)",
                     "Shell.StartProgram(C:\\viewer.exe, \"" + U8(kStem) + "-3.png\")"}));
}

TEST(CaptureCharts, ClipboardDelivery) {
    struct Case {
        const char* name;
        std::string attributes;
        Calls calls;
    };
    const Case cases[] = {
        {"one entry per chart, then the confirmation",
         "SaveFolder='{Clipboard}' CursorTime='2024.03.05 13:45:00'",
         {"Clipboard.Replace(picture 320x200, text CURSOR", "Clipboard.Replace(picture 300x180, text CURSOR",
          "Clipboard.Replace(picture 280x160, text CURSOR", "Boxes.Show(, no icon, 1)"}},
        {"horizontal: a pause before each chart",
         "SaveFolder='{ClipboardH}' CursorTime='2024.03.05 13:45:00'",
         {"Pump.Sleep(250)", "Clipboard.Replace(text 2024.03.05)", "Pump.Sleep(250)",
          "Clipboard.Replace(picture 320x200)", "Pump.Sleep(250)", "Clipboard.Replace(text 2024.03.05)",
          "Pump.Sleep(250)", "Clipboard.Replace(picture 300x180)", "Pump.Sleep(250)",
          "Clipboard.Replace(text 2024.03.05)", "Pump.Sleep(250)", "Clipboard.Replace(picture 280x160)",
          "Boxes.Show(, no icon, 1)"}},
        {"no confirmation when not wanted",
         "SaveFolder='{Clipboard}' ShowImageCopiedToClipboardMessage='false'",
         {"Clipboard.Replace(picture 320x200, text \r\n#### TEXTS", "Clipboard.Replace(picture 300x180, text \r\n",
          "Clipboard.Replace(picture 280x160, text \r\n"}},
        {"grid: one entry",
         "SaveFolder='{Clipboard}' SaveMode='2'",
         {"Clipboard.Replace(picture 620x360, text \r\n", "Boxes.Show(, no icon, 1)"}},
    };
    for (const Case& c : cases) {
        ChartRun run;
        EXPECT_EQ(run.Run(c.attributes), 0) << c.name;
        const Calls seen = run.platform.log.Matching({"Clipboard", "Pump.Sleep", "Boxes"});
        ASSERT_EQ(seen.size(), c.calls.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].rfind(c.calls[i], 0), 0u) << c.name << ": " << seen[i];
        EXPECT_TRUE(run.platform.files.written.empty()) << c.name;
        EXPECT_EQ(run.platform.log.Count("Shell.OpenDocument"), 0) << c.name;
    }
}

TEST(CaptureCharts, ClipboardPicturesAreTheCapturesWithTheirPng) {
    ChartRun run;
    run.format = Configured(false);
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}'"), 0);
    ASSERT_EQ(run.platform.clipboard.entries.size(), 3u);
    const ClipboardRecord& second = run.platform.clipboard.entries[1];
    EXPECT_EQ(second.picture->At(0, 0), ScreenPixel(400, 40));
    EXPECT_EQ(second.picture->At(299, 179), ScreenPixel(699, 219));
    EXPECT_EQ(PngSize(second.png), std::make_pair(300, 180));
    EXPECT_FALSE(second.text);
}

TEST(CaptureCharts, EachFileHoldsItsChartAsTheScreenShowedItWithItsDescription) {
    ChartRun run;
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' PrintDescription='true' ChartDescriptionColor='16776960' "
                      "ChartViewportStart='2024.03.05 09:00:00' ChartViewportEnd='2024.03.05 17:00:00'"),
              0);
    const image::Image second = DecodeWithLibpng(run.platform.files.files.at(kStem + u"-2.png"));
    ASSERT_EQ(second.Width(), 300);
    ASSERT_EQ(second.Height(), 180);
    EXPECT_EQ(second.At(0, 0), ScreenPixel(400, 40));
    EXPECT_EQ(second.At(299, 179), ScreenPixel(699, 219));
    // "2024.03.05 M15" is 140 x 20 in the fake drawer, drawn at (12, 17).
    EXPECT_EQ(second.At(12, 17), 0xFFFFFF00u);
    EXPECT_EQ(second.At(151, 36), 0xFFFFFF00u);
    EXPECT_EQ(second.At(152, 36), ScreenPixel(552, 76));
}

TEST(CaptureCharts, DescriptionsCarryTheChosenDateAndEachTimeframe) {
    ChartRun run;
    run.platform.dialogs.answer = [](const std::vector<std::u16string>& candidates, int32_t) {
        return platform::DatePick{true, candidates.front()};
    };
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}' PrintDescription='true' ChartDescriptionFontName='Arial' "
                      "ChartDescriptionFontSize='20' ChartDescriptionColor='16776960' "
                      "ChartViewportStart='2024.03.04 22:00:00' ChartViewportEnd='2024.03.05 02:00:00'"),
              0);
    EXPECT_EQ(run.platform.log.Matching({"Dialogs", "Pump.Sleep(1000)", "Cursor.MoveTo(0", "Text"}),
              (Calls{"Dialogs.PickDate(2024.03.04 2024.03.05, 1)", "Pump.Sleep(1000)", "Cursor.MoveTo(0, 0)",
                     "Text.Measure(Arial, 20, bold, 2024.03.04 H1)", "Text.Draw(2024.03.04 H1, 12, 17)",
                     "Text.Measure(Arial, 20, bold, 2024.03.04 M15)", "Text.Draw(2024.03.04 M15, 12, 17)",
                     "Text.Measure(Arial, 20, bold, 2024.03.04 D1)", "Text.Draw(2024.03.04 D1, 12, 17)"}));
    // The text box is filled in the description colour on the delivered picture.
    EXPECT_EQ(run.platform.clipboard.entries[0].picture->At(12, 17), 0xFFFFFF00u);
}

TEST(CaptureCharts, DescriptionGoesToTheBottomOverABusyTopAndIsClippedOnNarrowCharts) {
    ChartRun run;
    // The screen is busy above y = 100, background below: the upper band of
    // each chart's area is busier.
    run.platform.screen.content = [](int64_t, int64_t y) { return y < 100 ? 0xFF00C000u : kBackground; };
    run.platform.windows.windows[11].client = {0, 0, 30, 160};
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}' PrintDescription='true' ChartViewportStart='2024.03.05 09:00:00' "
                      "ChartViewportEnd='2024.03.05 17:00:00'",
                      "<Target TimeframeText='H1' Window='11' Background='1052688'/>"),
              0);
    // 160 rows: the area reaches trunc(160 - 23 + 2) = 139 rows below row 2.
    EXPECT_EQ(run.platform.log.Matching({"Text.Draw"}), Calls{"Text.Draw(2024.03.05 H1, 12, 121)"});
    EXPECT_TRUE(run.platform.boxes.shown.size() == 1 && run.platform.boxes.shown[0].caption.empty());
}

TEST(CaptureCharts, NoTargets) {
    struct Case {
        const char* name;
        std::string attributes;
        Calls calls;
    };
    const Case cases[] = {
        {"one file per chart writes nothing", "SaveFolder='C:\\Shots'", {}},
        {"the clipboard still confirms", "SaveFolder='{Clipboard}'", {"Boxes.Show(, no icon, 0)"}},
        {"a composed picture is not written but its opening is tried",
         "SaveFolder='C:\\Shots' SaveMode='2' OpenImageAfterCapture='true'",
         {"Shell.OpenDocument(" + U8(kStem) + ".png)", "Files.IsExistingFile(" + U8(kStem) + ".txt)"}},
    };
    for (const Case& c : cases) {
        ChartRun run;
        EXPECT_EQ(run.Run(c.attributes, ""), 0) << c.name;
        EXPECT_EQ(run.platform.log.Matching({"Files.CreateFolders", "Files.WriteNewFile", "Files.IsExisting",
                                             "Clipboard", "Boxes", "Shell.Open"}),
                  c.calls)
            << c.name;
    }
}

TEST(CaptureCharts, ATargetThatNamesNoWindowGivesOnePixelAndTheRunGoesOn) {
    ChartRun run;
    run.format = Configured(false);
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}'", "<Target Window='0'/><Target Window='21'/>"), 0);
    ASSERT_EQ(run.platform.clipboard.entries.size(), 2u);
    EXPECT_EQ(run.platform.clipboard.entries[0].picture->Width(), 1);
    EXPECT_EQ(run.platform.clipboard.entries[1].picture->Width(), 300);
    EXPECT_EQ(run.platform.boxes.shown.at(0).owner, 0) << "no terminal window known";
}

TEST(CaptureCharts, EndsQuietlyWithoutItsDocumentADateOrAKnownSaveMode) {
    struct Case {
        const char* name;
        std::string document;
        bool declineDate;
    };
    const Case cases[] = {
        {"another root", "<MetatraderCaptureSetting/>", false},
        {"date choice declined",
         "<ChartCaptureSetting PrintDescription='true' ChartViewportStart='2024.03.04 00:00:00' "
         "ChartViewportEnd='2024.03.05 00:00:00'><Target Window='11'/></ChartCaptureSetting>",
         true},
        {"unknown save mode", "<ChartCaptureSetting SaveMode='7'><Target Window='11'/></ChartCaptureSetting>", false},
    };
    for (const Case& c : cases) {
        ChartRun run;
        if (c.declineDate) {
            run.platform.dialogs.answer = [](const std::vector<std::u16string>&, int32_t) {
                return platform::DatePick{false, std::nullopt};
            };
        }
        EXPECT_FALSE(CaptureCharts(run.platform.Services(), run.format, text::Utf8ToUtf16(c.document))) << c.name;
        EXPECT_TRUE(run.platform.boxes.shown.empty()) << c.name;
        EXPECT_TRUE(run.platform.files.written.empty()) << c.name;
        EXPECT_TRUE(run.platform.clipboard.entries.empty()) << c.name;
        EXPECT_EQ(run.platform.cursor.position, (platform::Point{640, 480})) << c.name;
    }
}

TEST(CaptureCharts, ReadingAndDateRangeErrorsLeaveTheCommand) {
    ChartRun run;
    EXPECT_THROW(run.Run("SaveMode='x'"), Error);
    EXPECT_THROW(CaptureCharts(run.platform.Services(), run.format, u"<ChartCaptureSetting"), xml::XmlError);
    EXPECT_THROW(run.Run("PrintDescription='true' ChartViewportStart='2024.03.05 00:00:00' "
                         "ChartViewportEnd='2024.03.04 00:00:00'"),
                 ArgumentError);
    EXPECT_EQ(run.platform.log.Count("Screen.Copy"), 0);
    EXPECT_EQ(run.platform.log.Count("Cursor.MoveTo"), 0);
}

TEST(CaptureCharts, ACaptureFailureIsShownAndNothingIsDelivered) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string children;
        std::function<void(RecordingPlatform&)> arrange;
        std::u16string reason;
    };
    const Case cases[] = {
        {"screen copy of the second chart", "SaveFolder='C:\\Shots'", kThreeTargets,
         [](RecordingPlatform& p) { p.log.FailAt("Screen.Copy", 2); }, u"Screen.Copy failed"},
        {"out of memory", "SaveFolder='{Clipboard}'", kThreeTargets,
         [](RecordingPlatform& p) { p.log.FailAt("Screen.Copy", 3, 1, Failure::OutOfMemory); },
         u"There was not enough memory to complete the command."},
        {"the wait refused", "SaveFolder='C:\\Shots' WaitAfterChartSizeChanged='4294967295'", kThreeTargets, nullptr,
         u"The wait is longer than a timer can wait."},
        {"the description", "SaveFolder='C:\\Shots' PrintDescription='true' ChartDescriptionFontSize='0'",
         kThreeTargets, nullptr, u"The description's font size must be greater than 0."},
    };
    for (const Case& c : cases) {
        ChartRun run;
        if (c.arrange) c.arrange(run.platform);
        EXPECT_EQ(run.Run(c.attributes, c.children), -1) << c.name;
        ASSERT_EQ(run.platform.boxes.shown.size(), 1u) << c.name;
        const ShownBox& box = run.platform.boxes.shown[0];
        EXPECT_EQ(box.text, kCaptureFailure + c.reason) << c.name;
        EXPECT_EQ(box.caption, u"Zerka");
        EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
        EXPECT_EQ(box.owner, kTerminal) << c.name;
        // The pointer comes back once the box is closed; no frame stays maximised.
        EXPECT_EQ(run.platform.log.calls.back(), "Cursor.MoveTo(640, 480)") << c.name;
        EXPECT_EQ(run.platform.windows.windows[10].showState, 1u) << c.name;
        EXPECT_EQ(run.platform.windows.windows[20].showState, 2u) << c.name;
        EXPECT_TRUE(run.platform.files.written.empty()) << c.name;
        EXPECT_TRUE(run.platform.clipboard.entries.empty()) << c.name;
    }
}

TEST(CaptureCharts, AnUnconfiguredFormatFailsTheCaptureWhenThereAreTrades) {
    ChartRun run;
    run.format = settings::ReportFormat();
    const std::string trades =
        "<Trades><T IsBuy='true' EntryTime='2024.03.05 09:00:00' ExitTime='2024.03.05 10:00:00'/></Trades>";
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots'", kThreeTargets + trades), -1);
    EXPECT_EQ(run.platform.boxes.shown.at(0).text.rfind(kCaptureFailure, 0), 0u);
    EXPECT_EQ(run.platform.log.Count("Screen.Copy"), 0);

    // Without trades the run succeeds and writes no report.
    ChartRun plain;
    plain.format = settings::ReportFormat();
    EXPECT_EQ(plain.Run("SaveFolder='C:\\Shots'"), 0);
    EXPECT_EQ(plain.platform.files.written.size(), 3u);
}

TEST(CaptureCharts, ASaveFailureIsShownAndFilesWrittenBeforeItStay) {
    struct Case {
        const char* name;
        std::string attributes;
        std::function<void(RecordingPlatform&)> arrange;
        std::u16string reason;
        size_t written;
    };
    const Case cases[] = {
        {"second picture file", "SaveFolder='C:\\Shots'",
         [](RecordingPlatform& p) { p.log.FailAt("Files.WriteNewFile", 2); }, u"Files.WriteNewFile failed", 1},
        {"report file", "SaveFolder='C:\\Shots'", [](RecordingPlatform& p) { p.log.FailAt("Files.WriteNewFile", 4); },
         u"Files.WriteNewFile failed", 3},
        {"a file where the folder should be", "SaveFolder='C:\\Shots'",
         [](RecordingPlatform& p) { p.files.files[u"C:\\Shots"] = {}; }, u"A file stands where the folder should be.",
         0},
        {"out of memory while writing", "SaveFolder='C:\\Shots' SaveMode='2'",
         [](RecordingPlatform& p) { p.log.FailAt("Files.WriteNewFile", 1, 1, Failure::OutOfMemory); },
         u"There was not enough memory to complete the command.", 0},
        {"clipboard held all along", "SaveFolder='{Clipboard}'", [](RecordingPlatform& p) { p.clipboard.held = true; },
         u"OpenClipboard failed: another program holds the clipboard.", 0},
    };
    for (const Case& c : cases) {
        ChartRun run;
        c.arrange(run.platform);
        EXPECT_EQ(run.Run(c.attributes + " OpenImageAfterCapture='true'"), -1) << c.name;
        ASSERT_EQ(run.platform.boxes.shown.size(), 1u) << c.name;
        const ShownBox& box = run.platform.boxes.shown[0];
        EXPECT_EQ(box.text, kSaveFailure + c.reason) << c.name;
        EXPECT_EQ(box.caption, u"Zerka");
        EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
        EXPECT_EQ(box.owner, kTerminal);
        EXPECT_EQ(run.platform.files.written.size(), c.written) << c.name;
        EXPECT_EQ(run.platform.cursor.position, (platform::Point{640, 480})) << c.name;
    }
}

TEST(CaptureCharts, AClipboardHeldForAMomentIsOutlasted) {
    ChartRun run;
    run.platform.log.FailAt("Clipboard.Replace", 1, 9);
    EXPECT_EQ(run.Run("SaveFolder='{Clipboard}'"), 0);
    EXPECT_EQ(run.platform.clipboard.entries.size(), 3u);
    EXPECT_EQ(run.platform.boxes.shown.size(), 1u);
}

TEST(CaptureCharts, AFailedOpeningIsShownButTheRunSucceeds) {
    ChartRun run;
    run.platform.log.FailAlways("Shell.OpenDocument");
    EXPECT_EQ(run.Run("SaveFolder='C:\\Shots' OpenImageAfterCapture='true'"), 0);
    EXPECT_EQ(run.platform.files.written.size(), 4u);
    ASSERT_EQ(run.platform.boxes.shown.size(), 3u);
    EXPECT_EQ(run.platform.boxes.shown[0].text.rfind(u"Failed to open the image or text file", 0), 0u);
}

TEST(CaptureCharts, HandlerUsesTheClientsFormatAndAnswersZeroOrMinusOne) {
    RecordingPlatform platform;
    platform.AddChart(kTerminal, 10, 11, 32, 20, {0, 0});
    settings::ReportFormatStore formats;
    formats.Configure(4, 0x00000000, 0x105);  // client 4 writes texts, 5 digits
    const std::u16string clipboard =
        u"<ChartCaptureSetting SaveFolder='{Clipboard}' "
        u"ShowImageCopiedToClipboardMessage='false'><Target Window='11'/>"
        u"</ChartCaptureSetting>";
    host::HandlerArgs args;
    args.clientHandle = 4;
    args.s1 = clipboard.c_str();
    EXPECT_EQ(CaptureChartsCommand(platform.Services(), formats, args), 0);
    EXPECT_TRUE(platform.clipboard.entries.at(0).text) << "client 4's format writes texts";

    args.clientHandle = 9;  // never configured: no texts
    EXPECT_EQ(CaptureChartsCommand(platform.Services(), formats, args), 0);
    EXPECT_FALSE(platform.clipboard.entries.at(1).text);

    args.s1 = nullptr;  // an empty document is not well-formed
    EXPECT_THROW(CaptureChartsCommand(platform.Services(), formats, args), xml::XmlError);
    const std::u16string other = u"<Other/>";
    args.s1 = other.c_str();
    EXPECT_EQ(CaptureChartsCommand(platform.Services(), formats, args), -1);
}
