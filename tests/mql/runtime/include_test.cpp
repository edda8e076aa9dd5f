// ZerkaExtension.mqh translated and run against the DLL: the differences
// between MQL4 and MQL5 it must respect, and its document builders' edges.

#include "capture_fixture.h"
#include "mql_test_terminal.h"
#include "test_files.h"

namespace include_under_test {
#include "ZerkaExtension.mqh.cpp"
}  // namespace include_under_test

#include <functional>
#include <string>

namespace {

using namespace include_under_test;
using mql::test::ChartSetup;
using mql::test::MqlTerminalTest;

std::wstring Base64OfUtf8(const std::wstring& text) {
    mql::array<uchar> bytes, key, encoded;
    std::string utf8(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    bytes.Items().assign(utf8.begin(), utf8.end());
    mql::CryptEncode(mql::CRYPT_BASE64, bytes, key, encoded);
    return std::wstring(encoded.Items().begin(), encoded.Items().end());
}

ZerkaNote NoteOnTheChart() {
    ZerkaNote note;
    ZerkaNoteDefaults(note);
    note.text = "Note";
    note.window = ZerkaChartWindow(ChartID());
    return note;
}

// Where MQL4 and MQL5 differ, and what the include must make of it. Each row
// fails when the include relies on one language's value in the other.
struct Difference {
    const char* name;
    std::function<void(MqlTerminalTest&)> check;
};

class MqlIncludeDifferences : public MqlTerminalTest, public ::testing::WithParamInterface<Difference> {};

const Difference kDifferences[] = {
    {"WholeArrayIsZeroInMql4AndMinusOneInMql5_TheNoteTextIsConvertedWhole",
     [](MqlTerminalTest&) {
         const std::wstring text = L"Gr\u00FC\u00DFe \u65E5\u672C";
         EXPECT_EQ(ZerkaTextToBase64(string(text)).Text(), Base64OfUtf8(text));
     }},
    {"StringToCharArrayCountsTheTerminator_ItIsNotEncoded",
     [](MqlTerminalTest&) { EXPECT_EQ(ZerkaTextToBase64("A").Text(), L"QQ=="); }},
    {"EmptyValueIs0x7FFFFFFFInMql4AndDblMaxInMql5_AnEmptyPriceIsLeftOut",
     [](MqlTerminalTest&) {
         EXPECT_EQ(ZerkaAttrRegional("EntryPrice", EMPTY_VALUE).Text(), L"");
         EXPECT_NE(ZerkaAttrRegional("EntryPrice", 1.5).Text(), L"");
     }},
    {"PeriodsAreMinutesInMql4AndFlagsInMql5_TimeframeTexts",
     [](MqlTerminalTest& test) {
         const std::pair<int, const wchar_t*> rows[] = {{1, L"M1"},    {2, L"M2"},     {60, L"H1"},
                                                        {120, L"H2"},  {240, L"H4"},   {720, L"H12"},
                                                        {1440, L"D1"}, {10080, L"W1"}, {43200, L"MN1"}};
         for (const auto& [minutes, text] : rows) {
             test.programChart().periodMinutes = minutes;
             EXPECT_EQ(ZerkaTimeframeText(ChartID()).Text(), text) << minutes << " minutes";
         }
     }},
    {"WindowHandlesAreIntInMql4AndLongInMql5_TheTerminalIsTheChartsRoot",
     [](MqlTerminalTest& test) {
         EXPECT_EQ(ZerkaTerminalWindow(ChartID()),
                   static_cast<mql::mql_long>(reinterpret_cast<uintptr_t>(test.standin->Frame())));
     }},
    {"The32BitDllExportsPlainAndDecoratedNames_ImportsBindEitherWay",
     [](MqlTerminalTest&) {
         EXPECT_NE(ZerkaVersion().Text(), L"");
         EXPECT_GE(ZerkaOpen(), 0);
     }},
};

TEST_P(MqlIncludeDifferences, Hold) {
    mql::test::RunHandler(GetParam().name, [&] { GetParam().check(*this); });
}

INSTANTIATE_TEST_SUITE_P(MqlInclude, MqlIncludeDifferences, ::testing::ValuesIn(kDifferences),
                         [](const auto& info) { return std::string(info.param.name); });

class MqlInclude : public MqlTerminalTest {};

TEST_F(MqlInclude, NoteTextMakesTheRoundTripThroughTheDll) {
    mql::test::RunHandler("render", [&] {
        ZerkaNote note = NoteOnTheChart();
        note.text = string(L"Gr\u00FC\u00DFe\r\n\u65E5\u672C");
        ASSERT_EQ(ZerkaRenderNote(ZerkaOpen(), note), ZERKA_NOTE_DONE);
        EXPECT_EQ(note.text.Text(), L"Gr\u00FC\u00DFe\r\n\u65E5\u672C");
        EXPECT_EQ(StringLen(note.imageName), 40);
    });
}

TEST_F(MqlInclude, NoteDraggedAboveAndLeftOfTheChartStaysEditable) {
    mql::test::RunHandler("render", [&] {
        ZerkaNote note = NoteOnTheChart();
        note.x = -7;
        note.y = -3;
        EXPECT_EQ(ZerkaRenderNote(ZerkaOpen(), note), ZERKA_NOTE_DONE);
        EXPECT_EQ(note.x, 0);
        EXPECT_EQ(note.y, 0);
    });
}

// A text set by a program may be longer than a user can type; its reply must
// hold it whole, or the note must be kept rather than emptied.
TEST_F(MqlInclude, LongNoteTextIsKeptWhole) {
    mql::test::RunHandler("render", [&] {
        ZerkaNote note = NoteOnTheChart();
        const std::wstring text(20000, L'\u65E5');
        note.text = string(text);
        ASSERT_EQ(ZerkaRenderNote(ZerkaOpen(), note), ZERKA_NOTE_DONE);
        EXPECT_TRUE(note.text.Text() == text) << "came back with " << StringLen(note.text) << " of 20000 units";
    });
}

TEST_F(MqlInclude, LoneSurrogatesBecomeReplacementCharacters) {
    mql::test::RunHandler("escape and render", [&] {
        const std::wstring pair = L"\U0001F600";
        EXPECT_EQ(ZerkaXmlEscape(string(L"a\xD800"
                                        L"b" +
                                        pair + L"\xDC00"))
                      .Text(),
                  L"a\xFFFD"
                  L"b" +
                      pair + L"\xFFFD");
        ZerkaNote note = NoteOnTheChart();
        note.fontName = string(L"Arial\xDBFF");
        note.text = string(L"x\xDC01");
        EXPECT_EQ(ZerkaRenderNote(ZerkaOpen(), note), ZERKA_NOTE_DONE);
    });
}

TEST_F(MqlInclude, SizesBeyondWhatThePackingHoldsAreCutWithAWarning) {
    mql::test::RunHandler("note document", [&] {
        ZerkaNote note = NoteOnTheChart();
        note.width = 40000;
        note.height = 32767;
        const std::wstring document = ZerkaNoteXml(note).Text();
        EXPECT_NE(document.find(L" Width=\"32767\""), std::wstring::npos) << document;
        EXPECT_NE(document.find(L" Height=\"32767\""), std::wstring::npos) << document;
        EXPECT_TRUE(terminal().Printed(L"width of 40000 pixels is cut to 32767"));
        EXPECT_FALSE(terminal().Printed(L"height"));
    });
}

TEST_F(MqlInclude, RefusedNotesArePrinted) {
    mql::test::RunHandler("render", [&] {
        ZerkaNote note = NoteOnTheChart();
        note.width = 0;
        EXPECT_EQ(ZerkaRenderNote(ZerkaOpen(), note), ZERKA_NOTE_REFUSED);
        EXPECT_TRUE(terminal().Printed(L"RenderMultilineText refused the note"));
    });
}

TEST_F(MqlInclude, AProgramOpensOneClient) {
    mql::test::RunHandler("clients", [&] {
        const int client = ZerkaClient();
        EXPECT_GE(client, 0);
        EXPECT_EQ(ZerkaClient(), client);
        EXPECT_NE(ZerkaOpen(), client);
    });
}

// PngColourReduction is written in both capture documents, "false" only when
// switched off.
TEST_F(MqlInclude, PngColourReductionIsWrittenInBothCaptureDocuments) {
    mql::test::RunHandler("capture documents", [&] {
        ZerkaCaptureOptions options;
        ZerkaCaptureDefaults(options);
        EXPECT_TRUE(options.pngColourReduction);
        for (bool reduce : {true, false}) {
            options.pngColourReduction = reduce;
            const std::wstring expected =
                std::wstring(L" PngColourReduction=\"") + (reduce ? L"true" : L"false") + L"\"";
            EXPECT_NE(ZerkaChartCaptureXml(options, "").Text().find(expected), std::wstring::npos);
            EXPECT_NE(ZerkaChartTerminalCaptureXml(options, ChartID(), "").Text().find(expected), std::wstring::npos);
        }
    });
}

// The label's left and top edges lie left of and above the note's anchor
// point by the anchor's offset.
TEST_F(MqlInclude, TheLabelIsPlacedByTheNotesAnchor) {
    struct Row {
        ZerkaAnchor anchor;
        int left, top;
    };
    // A note of 240 x 80 anchored at (300, 200).
    const Row rows[] = {{ZERKA_ANCHOR_TOP_LEFT, 300, 200},    {ZERKA_ANCHOR_CENTER, 180, 160},
                        {ZERKA_ANCHOR_BOTTOM_RIGHT, 60, 120}, {ZERKA_ANCHOR_MIDDLE_LEFT, 300, 160},
                        {ZERKA_ANCHOR_TOP_CENTER, 180, 200},  {ZERKA_ANCHOR_BOTTOM_LEFT, 300, 120},
                        {ZERKA_ANCHOR_MIDDLE_RIGHT, 60, 160}};
    mql::test::RunHandler("labels", [&] {
        const int client = ZerkaOpen();
        for (const Row& row : rows) {
            ZerkaNote note = NoteOnTheChart();
            note.anchor = row.anchor;
            note.x = 300;
            note.y = 200;
            ASSERT_EQ(ZerkaRenderNote(client, note), ZERKA_NOTE_DONE) << "anchor " << row.anchor;
            ASSERT_EQ(note.anchor, row.anchor);
            const string label = "ZerkaNote_anchor_" + IntegerToString(row.anchor);
            ASSERT_TRUE(ZerkaShowNoteLabel(client, note, label));
            const mql::ChartObject& object = programChart().objects.at(label.Text());
            EXPECT_EQ(object.integers.at(OBJPROP_XDISTANCE), row.left) << "anchor " << row.anchor;
            EXPECT_EQ(object.integers.at(OBJPROP_YDISTANCE), row.top) << "anchor " << row.anchor;
            ZerkaRemoveNoteLabel(label);
        }
    });
}

// The main chart's share of the chart window's height leaves out its
// indicator subwindows, which the description must not cover.
TEST_F(MqlInclude, TheMainAreaShareLeavesOutIndicatorSubwindows) {
    RECT area{};
    GetClientRect(programChart().window, &area);
    mql::test::RunHandler("main area", [&] {
        EXPECT_DOUBLE_EQ(ZerkaMainAreaShare(ChartID()), 1.0);
        programChart().subwindowHeights = {120, 60};
        EXPECT_DOUBLE_EQ(ZerkaMainAreaShare(ChartID()), (area.bottom - 180.0) / area.bottom);
        wchar_t share[64];
        _snwprintf(share, 64, L" ChartAreaHeight=\"%.6f\"", (area.bottom - 180.0) / area.bottom);
        const std::wstring target = ZerkaChartTargetXml(ChartID()).Text();
        EXPECT_NE(target.find(share), std::wstring::npos) << zerka::e2e::Utf8(target);
    });
}

TEST_F(MqlInclude, FileAndClipboardUtilitiesReachTheDll) {
    // In the working folder: a new Wine prefix may have no temp folder yet.
    wchar_t here[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, here);
    const std::wstring folder =
        std::wstring(here) + L"\\zerka-mql-utilities-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"Journal of trades.txt";
    ASSERT_TRUE(zerka::e2e::WriteBytes(path, "kept")) << zerka::e2e::Utf8(path);
    mql::test::RunHandler("utilities", [&] {
        const int client = ZerkaClient();
        EXPECT_TRUE(ZerkaFileExists(client, string(path)));
        EXPECT_FALSE(ZerkaFileExists(client, string(folder + L"missing.txt")));
        EXPECT_TRUE(ZerkaDeleteFile(client, string(path)));
        EXPECT_FALSE(ZerkaFileExists(client, string(path)));
        EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the file is gone";

        zerka::e2e::EmptyTheClipboard();
        EXPECT_TRUE(ZerkaSetClipboardText(client, string(L"Stop at 1.0850 \u65E5\u672C")));
        const zerka::e2e::ClipboardContents clipboard = zerka::e2e::ReadClipboard();
        ASSERT_TRUE(clipboard.text) << clipboard.Describe();
        EXPECT_EQ(*clipboard.text, L"Stop at 1.0850 \u65E5\u672C");
    });
    zerka::e2e::RemoveTree(folder);
}

}  // namespace
