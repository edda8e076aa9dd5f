// "CaptureCharts" with Targets whose pictures come from the files the
// terminal renders them into.

#include "bmp_file.h"
#include "capture/capture_charts.h"
#include "capture_test_support.h"
#include "core/image/composition.h"
#include "cultures.h"
#include "png_decode.h"
#include "recording_platform.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

constexpr platform::WindowHandle kTerminal = 1;
const std::u16string kStem = u"C:\\Shots\\ZerkaCapture-20240305-140709";
const std::u16string kRun = u"C:\\Terminal\\MQL5\\Files\\Zerka\\run 7\\";
const std::u16string kCaptureFailure = u"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\n";

bool SamePixels(const image::Image& a, const image::Image& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Data(), b.Data(), a.PixelCount() * 4) == 0;
}

// The terminal of the window capture tests, with three charts whose
// renderings lie in the run's folder as chart1.bmp to chart3.bmp.
struct FileRun {
    FileRun() {
        platform.regional.culture = EnUs();
        platform.AddChart(kTerminal, 10, 11, 320, 200, {0, 40});
        platform.AddChart(kTerminal, 20, 21, 300, 180, {400, 40}, 2);
        platform.AddChart(kTerminal, 30, 31, 280, 160, {0, 300});
        for (int i = 1; i <= 3; ++i) {
            const image::Image picture = Colours(100 + 10 * i, 60 + i, 5 + uint32_t(i), false);
            platform.files.files[Rendering(i)] = BmpBytes(picture, BmpForm{i == 2 ? uint16_t(32) : uint16_t(24)});
            renderings.push_back(picture);
        }
    }

    static std::u16string Rendering(int chart) {
        return kRun + u"chart" + text::AsciiToUtf16(std::to_string(chart)) + u".bmp";
    }
    // A Target of chart 1 to 3, from its file or, with `fromFile` false, the screen.
    static std::string Target(int chart, bool fromFile = true) {
        std::string target = "<Target Symbol='S" + std::to_string(chart) + "' TimeframeText='H1' Window='" +
                             std::to_string(chart * 10 + 1) + "'";
        if (fromFile) target += " PictureFile='" + text::Utf16ToUtf8(Rendering(chart)) + "'";
        return target + "/>";
    }

    int32_t Run(const std::string& attributes, const std::string& targets) {
        const std::string document = "<ChartCaptureSetting " + attributes + ">" + targets + "</ChartCaptureSetting>";
        return CaptureCharts(platform.Services(), format, text::Utf8ToUtf16(document)) ? 0 : -1;
    }

    RecordingPlatform platform;
    settings::ReportFormat format = Configured(true);
    std::vector<image::Image> renderings;
};

}  // namespace

TEST(PictureFileCapture, TouchesNoWindowNorThePointerAndLeavesTheFilesAsTheyWere) {
    FileRun run;
    const auto before = run.platform.files.files;
    ASSERT_EQ(run.Run("SaveFolder='C:\\Shots' WaitAfterChartSizeChanged='300'",
                      FileRun::Target(1) + FileRun::Target(2) + FileRun::Target(3)),
              0);
    // The owner of a box is looked up; nothing else of any window is read or changed.
    EXPECT_EQ(run.platform.log.Matching({"Windows", "Screen", "Cursor", "Pump.WaitDispatching("}),
              Calls{"Windows.Root(11)"});
    EXPECT_EQ(run.platform.log.Matching({"Pump.WaitDispatchingUntil"}), Calls(3, "Pump.WaitDispatchingUntil(10000)"));
    EXPECT_EQ(run.platform.log.Count("Files.Remove"), 0);
    for (const auto& [path, bytes] : before) EXPECT_EQ(run.platform.files.files.at(path), bytes) << U8(path);

    const auto& files = run.platform.files.files;
    for (int i = 1; i <= 3; ++i) {
        const image::Image written =
            DecodeWithLibpng(files.at(kStem + u"-" + text::AsciiToUtf16(std::to_string(i)) + u".png"));
        EXPECT_TRUE(SamePixels(written, run.renderings[size_t(i - 1)])) << i;
    }
    EXPECT_EQ(Text(files.at(kStem + u".txt")),
              "\r\n#### TEXTS\r\n==== S1 : H1\r\n\r\n==== S2 : H1\r\n\r\n==== S3 : H1\r\n\r\n");
}

TEST(PictureFileCapture, AMixOfFilesAndScreenChartsKeepsDocumentOrder) {
    FileRun run;
    run.platform.cursor.position = {640, 480};
    ASSERT_EQ(run.Run("SaveFolder='C:\\Shots' PictureFileWait='2500'",
                      FileRun::Target(1, false) + FileRun::Target(2) + FileRun::Target(3, false)),
              0);
    EXPECT_EQ(run.platform.log.Matching(
                  {"Cursor", "Windows.Show(", "Screen", "Files.HoldForReading", "Pump.WaitDispatchingUntil"}),
              (Calls{
                  "Cursor.Position()",
                  "Cursor.MoveTo(0, 0)",
                  "Windows.Show(10, 3)",
                  "Screen.Copy(0, 40, 320, 200)",
                  "Windows.Show(10, 1)",
                  "Pump.WaitDispatchingUntil(2500)",
                  "Files.HoldForReading(" + U8(FileRun::Rendering(2)) + ")",
                  "Windows.Show(30, 3)",
                  "Screen.Copy(0, 300, 280, 160)",
                  "Windows.Show(30, 1)",
                  "Cursor.MoveTo(640, 480)",
              }));
    EXPECT_EQ(run.platform.windows.windows[20].showState, 2u) << "the file's chart keeps its state";
    const image::Image second = DecodeWithLibpng(run.platform.files.files.at(kStem + u"-2.png"));
    EXPECT_TRUE(SamePixels(second, run.renderings[1]));
    const image::Image third = DecodeWithLibpng(run.platform.files.files.at(kStem + u"-3.png"));
    EXPECT_EQ(third.At(0, 0), ScreenPixel(0, 300));
}

// Asked again until it is there, whole, and no longer written.
TEST(PictureFileCapture, WaitsUntilTheFileIsThereWholeAndWrittenToTheEnd) {
    FileRun run;
    const std::u16string path = FileRun::Rendering(1);
    const std::vector<uint8_t> whole = run.platform.files.files[path];
    run.platform.files.files.erase(path);
    run.platform.pump.asksPerWait = 6;
    std::vector<int> asks;
    run.platform.pump.onAsk = [&](int ask) {
        asks.push_back(ask);
        auto& files = run.platform.files;
        if (ask == 2) files.files[path] = std::vector<uint8_t>(whole.begin(), whole.begin() + 9);
        if (ask == 3) files.files[path] = std::vector<uint8_t>(whole.begin(), whole.begin() + 4096);
        if (ask == 4) files.beingWritten.insert(path);
        if (ask == 5) {
            files.beingWritten.clear();
            files.files[path] = whole;
        }
    };
    ASSERT_EQ(run.Run("SaveFolder='C:\\Shots'", FileRun::Target(1)), 0) << U8(run.platform.boxes.shown.at(0).text);
    EXPECT_EQ(asks, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(SamePixels(DecodeWithLibpng(run.platform.files.files.at(kStem + u"-1.png")), run.renderings[0]));
}

TEST(PictureFileCapture, AFileThatNeverBecomesAPictureFailsTheCaptureNamingIt) {
    const std::string named = "The picture file \"" + U8(FileRun::Rendering(2)) + "\"";
    constexpr int kAsks = 4;  // the fake pump's
    struct Case {
        const char* name;
        std::function<void(std::map<std::u16string, std::vector<uint8_t>>&, std::set<std::u16string>&)> arrange;
        std::string message;  // after the failure text
        int holds;            // of the second file: every ask of the wait, or one when it is refused at once
    };
    const std::u16string second = FileRun::Rendering(2);
    const Case cases[] = {
        {"never there", [&](auto& files, auto&) { files.erase(second); }, named + " did not appear within 750 ms.",
         kAsks},
        {"written to the end of the wait", [&](auto&, auto& written) { written.insert(second); },
         named + " was still being written after 750 ms.", kAsks},
        {"cut short", [&](auto& files, auto&) { files[second].resize(4096); },
         named + " is cut short: 29814 bytes declared, 4096 present.", kAsks},
        {"16 bits", [&](auto& files, auto&) { PutBmp16(files[second], kBmpBitsAt, 16); },
         named + " is not a BMP of 24 or 32 bits per pixel: it has 16 bits per pixel.", 1},
        {"a PNG",
         [&](auto& files, auto&) {
             files[second] = {0x89, 'P', 'N', 'G'};
         },
         named + " is not a BMP of 24 or 32 bits per pixel: it does not start as one.", 1},
        {"longer than declared", [&](auto& files, auto&) { files[second].push_back(0); },
         named + " is inconsistent: 29814 bytes declared, 29815 present.", 1},
    };
    for (const char* folder : {"C:\\Shots", "{Clipboard}"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " to " + folder);
            FileRun run;
            c.arrange(run.platform.files.files, run.platform.files.beingWritten);
            const auto before = run.platform.files.files;
            ASSERT_EQ(run.Run("SaveFolder='" + std::string(folder) + "' PictureFileWait='750'",
                              FileRun::Target(1) + FileRun::Target(2) + FileRun::Target(3)),
                      -1);
            ASSERT_EQ(run.platform.boxes.shown.size(), 1u);
            EXPECT_EQ(U8(run.platform.boxes.shown[0].text), U8(kCaptureFailure) + c.message);
            EXPECT_EQ(run.platform.boxes.shown[0].owner, kTerminal);
            EXPECT_TRUE(run.platform.files.written.empty());
            EXPECT_TRUE(run.platform.clipboard.entries.empty());
            EXPECT_EQ(run.platform.files.files, before) << "the files stay as they were";
            const std::string holdOfSecond = "Files.HoldForReading(" + U8(second) + ")";
            const Calls holds = run.platform.log.Matching({holdOfSecond});
            EXPECT_EQ(holds.size(), size_t(c.holds));
            EXPECT_EQ(run.platform.log.Count("Files.HoldForReading"), 1 + int(holds.size())) << "the third never";
        }
    }
}

TEST(PictureFileCapture, GridAndClipboardDeliverTheRenderings) {
    {
        FileRun run;
        run.format = Configured(false);
        ASSERT_EQ(run.Run("SaveFolder='C:\\Shots' SaveMode='2'",
                          FileRun::Target(1) + FileRun::Target(2) + FileRun::Target(3)),
                  0);
        const image::Image written = DecodeWithLibpng(run.platform.files.files.at(kStem + u".png"));
        EXPECT_TRUE(SamePixels(written, image::ComposeGrid(run.renderings)));
    }
    {
        FileRun run;
        run.format = Configured(false);
        ASSERT_EQ(run.Run("SaveFolder='{Clipboard}'", FileRun::Target(1) + FileRun::Target(3)), 0);
        ASSERT_EQ(run.platform.clipboard.entries.size(), 2u);
        EXPECT_TRUE(SamePixels(*run.platform.clipboard.entries[1].picture, run.renderings[2]));
        EXPECT_TRUE(SamePixels(DecodeWithLibpng(run.platform.clipboard.entries[1].png), run.renderings[2]));
        EXPECT_EQ(run.platform.log.Matching({"Cursor", "Screen"}), Calls{});
    }
}

// The description lies over the rendering as over a screen copy.
TEST(PictureFileCapture, DescriptionIsDrawnOnTheRendering) {
    FileRun run;
    ASSERT_EQ(run.Run("SaveFolder='C:\\Shots' PrintDescription='true' ChartViewportStart='2024.03.05 09:00:00' "
                      "ChartViewportEnd='2024.03.05 17:00:00'",
                      FileRun::Target(1)),
              0);
    EXPECT_EQ(run.platform.log.Matching({"Text.Draw"}).size(), 1u);
    const image::Image written = DecodeWithLibpng(run.platform.files.files.at(kStem + u"-1.png"));
    EXPECT_FALSE(SamePixels(written, run.renderings[0]));
    EXPECT_EQ(written.At(written.Width() - 1, written.Height() - 1),
              run.renderings[0].At(written.Width() - 1, written.Height() - 1));
}
