#include "capture/clipboard_delivery.h"
#include "capture/open_with_application.h"
#include "core/error.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

const image::Image kPicture(4, 3, 0xFF336699);
const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 1, 2, 3};

void Copy(RecordingPlatform& platform, const std::u16string& cursor, bool horizontal, bool writeTexts) {
    const std::u16string report = u"REPORT\r\n";
    CopyToClipboard(platform.clipboard, platform.pump, kPicture, kPng, ReportOutput{cursor, report, writeTexts},
                    ClipboardOutput{horizontal, false});
}

}  // namespace

TEST(Clipboard, EntriesByMode) {
    struct Case {
        const char* name;
        std::u16string cursor;
        bool horizontal, writeTexts;
        Calls calls;
    };
    const Case cases[] = {
        {"picture alone",
         u"2023.11.20-13:45:00",
         false,
         false,
         {"Pump.ProcessPending()", "Clipboard.Replace(picture 4x3)"}},
        {"picture with cursor line and report",
         u"2023.11.20-13:45:00",
         false,
         true,
         {"Pump.ProcessPending()",
          "Clipboard.Replace(picture 4x3, text CURSOR = 2023.11.20-13:45:00\r\n\r\nREPORT\r\n)"}},
        {"picture with the report alone",
         u"",
         false,
         true,
         {"Pump.ProcessPending()", "Clipboard.Replace(picture 4x3, text REPORT\r\n)"}},
        {"horizontal without texts",
         u"2023.11.20-13:45:00",
         true,
         false,
         {"Pump.ProcessPending()", "Clipboard.Replace(picture 4x3)"}},
        {"horizontal without a cursor text",
         u"",
         true,
         true,
         {"Pump.ProcessPending()", "Clipboard.Replace(picture 4x3)"}},
        {"horizontal: the cursor's date, then the picture",
         u"2023.11.20-13:45:00",
         true,
         true,
         {"Pump.ProcessPending()", "Clipboard.Replace(text 2023.11.20)", "Pump.Sleep(250)",
          "Clipboard.Replace(picture 4x3)"}},
        {"horizontal: up to the first hyphen",
         u"20-11-2023-13:45:00",
         true,
         true,
         {"Pump.ProcessPending()", "Clipboard.Replace(text 20)", "Pump.Sleep(250)", "Clipboard.Replace(picture 4x3)"}},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        Copy(platform, c.cursor, c.horizontal, c.writeTexts);
        EXPECT_EQ(platform.log.calls, c.calls) << c.name;
        const ClipboardRecord& last = platform.clipboard.entries.back();
        ASSERT_TRUE(last.picture) << c.name;
        EXPECT_EQ(last.picture->At(3, 2), 0xFF336699u) << c.name;
        EXPECT_EQ(last.png, kPng) << c.name << ": the picture travels with its PNG bytes";
    }
}

TEST(Clipboard, NormalModeMakesTenAttemptsAHundredMillisecondsApart) {
    for (const int failures : {9, 10}) {
        RecordingPlatform platform;
        platform.log.FailAt("Clipboard.Replace", 1, failures);
        if (failures < 10) {
            Copy(platform, u"", false, true);
        } else {
            EXPECT_THROW(Copy(platform, u"", false, true), Error);
        }
        Calls expected;
        for (int attempt = 1; attempt <= 10; ++attempt) {
            if (attempt > 1) expected.push_back("Pump.Sleep(100)");
            expected.push_back("Pump.ProcessPending()");
            expected.push_back("Clipboard.Replace(picture 4x3, text REPORT\r\n)");
        }
        EXPECT_EQ(platform.log.calls, expected) << failures << " failures";
        EXPECT_EQ(platform.clipboard.entries.size(), failures < 10 ? 1u : 0u);
    }
}

TEST(Clipboard, HorizontalHandOversRetryOnTheirOwnAndFailAtOnce) {
    struct Case {
        const char* name;
        int firstFailure, failures;
        bool succeeds;
        int replaceCalls;
        bool pausedBetweenEntries;
    };
    const Case cases[] = {
        {"date entry outlasts ten failures", 1, 10, true, 12, true},
        {"date entry fails eleven times", 1, 11, false, 11, false},
        {"picture entry outlasts ten failures", 2, 10, true, 12, true},
        {"picture entry fails eleven times", 2, 11, false, 12, true},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        platform.log.FailAt("Clipboard.Replace", c.firstFailure, c.failures);
        if (c.succeeds) {
            Copy(platform, u"2023.11.20-13:45:00", true, true);
        } else {
            EXPECT_THROW(Copy(platform, u"2023.11.20-13:45:00", true, true), Error) << c.name;
        }
        EXPECT_EQ(platform.log.Count("Clipboard.Replace"), c.replaceCalls) << c.name;
        EXPECT_EQ(platform.log.Count("Pump.ProcessPending"), 1) << c.name << ": no second attempt";
        EXPECT_EQ(platform.log.Matching({"Pump.Sleep(100)"}).size(), 10u) << c.name;
        EXPECT_EQ(platform.log.Matching({"Pump.Sleep(250)"}).size(), c.pausedBetweenEntries ? 1u : 0u) << c.name;
    }
}

TEST(Clipboard, ConfirmationHasNoCaptionAndNoIcon) {
    RecordingPlatform platform;
    ShowCopiedToClipboardMessage(platform.boxes, 7);
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    const ShownBox& box = platform.boxes.shown[0];
    EXPECT_EQ(box.text,
              u"Image, texts and trades have been copied to the clipboard.\r\n\r\n"
              u"画像、テキスト、トレードがクリップボードにコピーされました。");
    EXPECT_EQ(box.caption, u"");
    EXPECT_EQ(box.icon, platform::MessageIcon::None);
    EXPECT_EQ(box.owner, 7);
}

TEST(OpenWithApplication, OpensThePictureAndAnExistingReport) {
    struct Case {
        const char* name;
        OpenSettings settings;
        int32_t number;
        bool reportExists;
        Calls calls;
    };
    const Case cases[] = {
        {"not asked", {false, u"", u""}, 1, true, {}},
        {"numbered picture, no report",
         {true, u"", u""},
         3,
         false,
         {"Shell.OpenDocument(C:\\My Shots\\z-3.png)", "Files.IsExistingFile(C:\\My Shots\\z.txt)"}},
        {"no number, report there",
         {true, u"", u""},
         -1,
         true,
         {"Shell.OpenDocument(C:\\My Shots\\z.png)", "Files.IsExistingFile(C:\\My Shots\\z.txt)",
          "Shell.OpenDocument(C:\\My Shots\\z.txt)"}},
        {"configured applications get the path quoted",
         {true, u"C:\\viewer.exe", u"C:\\editor.exe"},
         0,
         true,
         {"Shell.StartProgram(C:\\viewer.exe, \"C:\\My Shots\\z-0.png\")", "Files.IsExistingFile(C:\\My Shots\\z.txt)",
          "Shell.StartProgram(C:\\editor.exe, \"C:\\My Shots\\z.txt\")"}},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        if (c.reportExists) platform.files.files[u"C:\\My Shots\\z.txt"] = {};
        OpenWithApplication(platform.shell, platform.files, platform.boxes, 5, u"C:\\My Shots\\z", c.settings,
                            c.number);
        EXPECT_EQ(platform.log.calls, c.calls) << c.name;
    }
    RecordingPlatform platform;
    OpenWithApplication(platform.shell, platform.files, platform.boxes, 5, std::nullopt, {true, u"", u""}, 1);
    EXPECT_TRUE(platform.log.calls.empty()) << "no path base: the clipboard got the picture";
}

TEST(OpenWithApplication, AFailureIsShownAndStopsTheOpening) {
    RecordingPlatform platform;
    platform.files.files[u"C:\\s\\z.txt"] = {};
    platform.log.FailAt("Shell.OpenDocument", 1);
    OpenWithApplication(platform.shell, platform.files, platform.boxes, 5, u"C:\\s\\z", {true, u"", u""}, -1);
    EXPECT_EQ(platform.log.calls, (Calls{"Shell.OpenDocument(C:\\s\\z.png)", "Boxes.Show(Zerka, warning, 5)"}));
    EXPECT_EQ(platform.boxes.shown.at(0).text,
              u"Failed to open the image or text file with the application.\r\n"
              u"画像ファイル、またはテキストファイルを開けませんでした。\r\n"
              u"Shell.OpenDocument failed");

    RecordingPlatform failing;
    failing.log.FailAlways("Shell.StartProgram");
    failing.log.FailAlways("Boxes.Show");
    EXPECT_NO_THROW(OpenWithApplication(failing.shell, failing.files, failing.boxes, 5, u"C:\\s\\z",
                                        {true, u"C:\\viewer.exe", u""}, -1));
}
