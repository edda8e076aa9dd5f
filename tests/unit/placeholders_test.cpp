#include "capture/placeholders.h"
#include "capture/run_files.h"
#include "core/error.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;

TEST(Placeholders, ExpandDesktopSymbolAndTimeframe) {
    struct Case {
        std::u16string source, symbol, timeframe;
        std::u16string expanded;
    };
    const Case cases[] = {
        {u"{desktop}\\Shots\\{SYMBOL}", u"EURUSD", u"", u"C:\\Users\\trader\\Desktop\\Shots\\EURUSD"},
        {u"{Desktop}", u"", u"", u"C:\\Users\\trader\\Desktop"},
        {u"{Desktop}x", u"", u"", u"{Desktop}x"},
        {u"C:\\{Desktop}\\x", u"", u"", u"C:\\{Desktop}\\x"},
        {u"{Desktop}/x", u"", u"", u"{Desktop}/x"},
        {u"{Symbol}-{Symbol}", u"X", u"", u"X-{Symbol}"},
        {u"{Symbol}_{timeframe}_{Timeframe}", u"USDJPY", u"M15", u"USDJPY_M15_{Timeframe}"},
        {u"C:\\Charts\\{Timeframe}", u"EURUSD", u"", u"C:\\Charts\\"},
        {u"{Symbo}{Timeframe", u"EURUSD", u"H1", u"{Symbo}{Timeframe"},
        // Values that would change the path are made fit for a file name.
        {u"C:\\Charts\\{Symbol}", u"EUR/USD", u"", u"C:\\Charts\\EUR_USD"},
        {u"{Symbol}{Timeframe}", u"a<b>c:d\"e", u"f\\g|h?i*j\x01\x1f", u"a_b_c_d_ef_g_h_i_j__"},
        {u"{Symbol}", u"..\\..\\Windows", u"", u".._.._Windows"},
        // The patterns themselves are kept as they are.
        {u"C:\\a/b:{Symbol}", u"\u00e9\u65e5", u"", u"C:\\a/b:\u00e9\u65e5"},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        EXPECT_EQ(ReplacePlaceholders(platform.shell, c.source, c.symbol, c.timeframe), c.expanded) << U8(c.source);
    }
}

TEST(Placeholders, AskTheShellOnlyForADesktopPatternAndKeepNone) {
    RecordingPlatform platform;
    platform.shell.desktop = u"";
    EXPECT_EQ(ReplacePlaceholders(platform.shell, std::u16string(u"{Desktop}\\x"), u"", u""), u"\\x");
    EXPECT_EQ(ReplacePlaceholders(platform.shell, std::u16string(u"D:\\x"), u"", u""), u"D:\\x");
    EXPECT_EQ(ReplacePlaceholders(platform.shell, std::nullopt, u"EURUSD", u"H1"), std::nullopt);
    EXPECT_EQ(platform.log.calls, std::vector<std::string>{"Shell.DesktopFolder()"});
}

TEST(Placeholders, JoinFolderAndName) {
    struct Case {
        std::u16string folder, joined;
    };
    const Case cases[] = {
        {u"C:\\Shots", u"C:\\Shots\\name"},
        {u"C:\\Shots\\", u"C:\\Shots\\name"},
        {u"C:/Shots/", u"C:/Shots/name"},
        {u"C:", u"C:name"},
        {u"", u"name"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, u"name"), c.joined) << U8(c.folder);
}

TEST(RunFiles, TimeStampIsFixedWhateverTheRegion) {
    EXPECT_EQ(FileTimeStamp({2024, 3, 5, 14, 7, 9}), u"20240305-140709");
    EXPECT_EQ(FileTimeStamp({2023, 11, 20, 0, 0, 0}), u"20231120-000000");
}

TEST(RunFiles, ASuffixIsChosenForTheWholeRunWhenAnyOfItsFilesExists) {
    const auto runFiles = [](const std::u16string& suffix) {
        const std::u16string stem = u"C:\\Shots\\ZerkaCapture-20240305-140709" + suffix;
        return std::vector<std::u16string>{stem + u"-1.png", stem + u"-2.png", stem + u".txt"};
    };
    struct Case {
        const char* name;
        std::vector<std::u16string> existing;
        std::u16string suffix;
    };
    const Case cases[] = {
        {"nothing there", {}, u""},
        {"only the report there", {u"C:\\Shots\\ZerkaCapture-20240305-140709.txt"}, u"_2"},
        {"the second picture and a _2 picture there",
         {u"C:\\Shots\\ZerkaCapture-20240305-140709-2.png", u"C:\\Shots\\ZerkaCapture-20240305-140709_2-1.png"},
         u"_3"},
        {"other files beside them do not count", {u"C:\\Shots\\ZerkaCapture-20240305-140709-3.png"}, u""},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        for (const std::u16string& path : c.existing) platform.files.files[path] = {};
        EXPECT_EQ(FreeRunSuffix(platform.files, runFiles), c.suffix) << c.name;
    }
}

TEST(RunFiles, AFolderUnderAFileNameAlsoTakesTheName) {
    RecordingPlatform platform;
    platform.files.folders.insert(u"C:\\Shots\\a.png");
    EXPECT_EQ(FreeRunSuffix(platform.files,
                            [](const std::u16string& suffix) {
                                return std::vector<std::u16string>{u"C:\\Shots\\a" + suffix + u".png"};
                            }),
              u"_2");
}

TEST(RunFiles, GivesUpWhenEveryNameIsTaken) {
    RecordingPlatform platform;
    platform.files.folders.insert(u"x");
    EXPECT_THROW(FreeRunSuffix(platform.files, [](const std::u16string&) { return std::vector<std::u16string>{u"x"}; }),
                 InvalidOperationError);
}

TEST(RunFiles, ReportIsUtf8WithoutByteOrderMark) {
    const std::vector<uint8_t> bytes = ReportFileBytes(u"\u00e9\r\n\U0001F600");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xC3, 0xA9, 0x0D, 0x0A, 0xF0, 0x9F, 0x98, 0x80}));
}
