// The documents the MQL include file writes (tests/mql/documents.tsv) read
// back through the DLL's readers as the values the program gave.

#include "core/text/base64.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "settings/capture_settings.h"
#include "settings/report_format.h"
#include "core/xml/xml_attributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

using namespace zerka;
using namespace zerka::settings;

namespace {

const std::map<std::string, std::string>& Rows() {
    static const std::map<std::string, std::string> rows = [] {
        std::map<std::string, std::string> read;
        std::ifstream file(ZERKA_MQL_DOCUMENTS);
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#') continue;
            const size_t tab = line.find('\t');
            read[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return read;
    }();
    return rows;
}

xml::XmlElement Document(const std::string& name) {
    const auto row = Rows().find(name);
    if (row == Rows().end()) throw std::runtime_error("no row " + name + " in " ZERKA_MQL_DOCUMENTS);
    return xml::ParseDocument(text::Utf8ToUtf16(row->second));
}

ReadOptions Options() { return ReadOptions{zerka::testing::EnUs(), 32}; }

DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime{year, month, day, hour, minute, second};
}

// The text a program sent, as the reader must give it back: everything but
// the control character XML cannot carry.
const std::u16string kMarkedUp = u"Stop & reverse <here> \"now\", it's\r\nline two\ttab \u65E5\u672C\u8A9E \U0001F600";

void ExpectSameCommon(const CaptureSettingCommon& a, const CaptureSettingCommon& b) {
    EXPECT_EQ(a.ChartDescriptionFontName, b.ChartDescriptionFontName);
    EXPECT_EQ(a.ChartDescriptionFontSize, b.ChartDescriptionFontSize);
    EXPECT_EQ(a.ChartDescriptionColor, b.ChartDescriptionColor);
    EXPECT_EQ(a.PrintDescription, b.PrintDescription);
    EXPECT_EQ(a.ChartViewportStart, b.ChartViewportStart);
    EXPECT_EQ(a.ChartViewportEnd, b.ChartViewportEnd);
    EXPECT_EQ(a.DefaultChartViewTime, b.DefaultChartViewTime);
    EXPECT_EQ(a.SaveFolder, b.SaveFolder);
    EXPECT_EQ(a.ClipboardHorizontal, b.ClipboardHorizontal);
    EXPECT_EQ(a.FileNameBase, b.FileNameBase);
    EXPECT_EQ(a.OpenImageAfterCapture, b.OpenImageAfterCapture);
    EXPECT_EQ(a.ImageAppPath, b.ImageAppPath);
    EXPECT_EQ(a.TextAppPath, b.TextAppPath);
    EXPECT_EQ(a.CaptureTextOnlyLongerThan, b.CaptureTextOnlyLongerThan);
    EXPECT_EQ(a.ShowImageCopiedToClipboardMessage, b.ShowImageCopiedToClipboardMessage);
    EXPECT_EQ(a.CursorTime, b.CursorTime);
}

void ExpectMarkedUpTexts(const std::vector<ChartText>& texts) {
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Content, kMarkedUp);
    EXPECT_EQ(texts[0].Time, At(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(texts[1].Content, u"  spaced  ");
    EXPECT_EQ(texts[1].Time, kDefaultDate);
}

void ExpectBuyAndSell(const std::vector<TradeRecord>& trades) {
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_TRUE(trades[0].IsBuy);
    EXPECT_EQ(trades[0].EntryTime, At(2024, 3, 5, 9, 30, 0));
    EXPECT_EQ(trades[0].ExitTime, At(2024, 3, 5, 15, 45, 10));
    EXPECT_DOUBLE_EQ(trades[0].EntryPrice, 1.08512);
    EXPECT_DOUBLE_EQ(trades[0].ExitPrice, 1.08734);
    EXPECT_EQ(trades[0].ProfitInPips, u"+22.2");
    EXPECT_FALSE(trades[1].IsBuy);
    EXPECT_EQ(trades[1].ExitTime, kDefaultDate);
    EXPECT_DOUBLE_EQ(trades[1].EntryPrice, 151.5);
    EXPECT_TRUE(std::isnan(trades[1].ExitPrice));
    EXPECT_EQ(trades[1].ProfitInPips, u"-3.5");
}

}  // namespace

// The include's default options say what the DLL would assume anyway.
TEST(MqlDocuments, DefaultOptionsReadAsAnEmptyDocument) {
    const auto chart = ChartCaptureSetting::FromXml(Document("chart.defaults"), Options());
    const auto emptyChart = ChartCaptureSetting::FromXml(xml::ParseDocument(u"<ChartCaptureSetting/>"), Options());
    ASSERT_TRUE(chart && emptyChart);
    ExpectSameCommon(*chart, *emptyChart);
    EXPECT_EQ(chart->SaveMode, emptyChart->SaveMode);
    EXPECT_EQ(chart->WaitAfterChartSizeChanged, emptyChart->WaitAfterChartSizeChanged);
    EXPECT_EQ(chart->ForceRedrawAfterChartSizeChanged, emptyChart->ForceRedrawAfterChartSizeChanged);

    const auto terminal = TerminalCaptureSetting::FromXml(Document("terminal.defaults"), Options());
    const auto emptyTerminal =
        TerminalCaptureSetting::FromXml(xml::ParseDocument(u"<MetatraderCaptureSetting/>"), Options());
    ASSERT_TRUE(terminal && emptyTerminal);
    ExpectSameCommon(*terminal, *emptyTerminal);
    EXPECT_EQ(terminal->ChartAreaHeight, emptyTerminal->ChartAreaHeight);
    EXPECT_EQ(terminal->Background, emptyTerminal->Background);
}

TEST(MqlDocuments, ChartCaptureCarriesEveryChoiceAndEscapedText) {
    const auto s = ChartCaptureSetting::FromXml(Document("chart.grid"), Options());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SaveMode, SaveMode::SingleFileLeftToRightTopToBottom);
    EXPECT_EQ(s->SaveFolder, u"{Desktop}\\Shots\\{Symbol}");
    EXPECT_EQ(s->FileNameBase, u"{Symbol}_");
    EXPECT_EQ(s->ChartDescriptionFontName, u"Meiryo UI");
    EXPECT_EQ(s->ChartDescriptionFontSize, 24.5f);
    EXPECT_EQ(s->ChartDescriptionColor, 0xFFFF0000u);
    EXPECT_TRUE(s->PrintDescription);
    EXPECT_EQ(s->ChartViewportStart, At(2024, 3, 4, 0, 0, 0));
    EXPECT_EQ(s->ChartViewportEnd, At(2024, 3, 6, 23, 0, 0));
    EXPECT_EQ(s->DefaultChartViewTime, At(2024, 3, 6, 23, 0, 0));
    EXPECT_TRUE(s->OpenImageAfterCapture);
    EXPECT_EQ(s->ImageAppPath, u"C:\\Program Files\\Viewer\\view.exe");
    EXPECT_EQ(s->TextAppPath, u"notepad.exe");
    EXPECT_EQ(s->CaptureTextOnlyLongerThan, 5u);
    EXPECT_EQ(s->WaitAfterChartSizeChanged, 250u);
    EXPECT_FALSE(s->ForceRedrawAfterChartSizeChanged);
    EXPECT_FALSE(s->ShowImageCopiedToClipboardMessage);
    EXPECT_EQ(s->CursorTime, At(2024, 3, 5, 14, 7, 0));
    EXPECT_EQ(s->PictureFileWait, 2500u);

    ASSERT_EQ(s->Targets.size(), 2u);
    const auto& eurusd = s->Targets[0];
    EXPECT_EQ(eurusd.Symbol, u"EURUSD");
    EXPECT_EQ(eurusd.TimeframeText, u"H1");
    EXPECT_EQ(eurusd.Window, 65794);
    EXPECT_EQ(eurusd.Background, 0xFFFFFFFFu);
    EXPECT_EQ(eurusd.ChartAreaHeight, 0.75);
    EXPECT_EQ(eurusd.PictureFile,
              u"C:\\Users\\Trader\\AppData\\Roaming\\MetaQuotes\\Terminal\\1A2B\\MQL5\\Files\\ZerkaPictures\\0-1-"
              u"86400000\\0.bmp");
    ExpectMarkedUpTexts(eurusd.Texts);
    const auto& odd = s->Targets[1];
    EXPECT_EQ(odd.Symbol, u"US'30\"<cash>");
    EXPECT_EQ(odd.Window, 2147483647);
    EXPECT_EQ(odd.Background, 0xFF1A2B3Cu);
    EXPECT_TRUE(odd.PictureFile.empty()) << "no attribute: copied from the screen";
    EXPECT_TRUE(odd.Texts.empty());
    ExpectBuyAndSell(s->Trades);

    const auto clipboard = ChartCaptureSetting::FromXml(Document("chart.clipboard"), Options());
    ASSERT_TRUE(clipboard);
    EXPECT_FALSE(clipboard->SaveFolder);
    EXPECT_TRUE(clipboard->ClipboardHorizontal);
}

TEST(MqlDocuments, TerminalCaptureCarriesWindowsTradesAndTexts) {
    const auto s = TerminalCaptureSetting::FromXml(Document("terminal.whole"), Options());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SaveFolder, u"D:\\Captures");
    EXPECT_TRUE(s->PrintDescription);
    EXPECT_EQ(s->ChartViewportStart, At(2024, 3, 5, 0, 0, 0));
    EXPECT_EQ(s->ChartViewportEnd, At(2024, 3, 5, 20, 0, 0));
    EXPECT_EQ(s->Window, 1001);
    EXPECT_EQ(s->ChartDescriptionWindow, 2002);
    EXPECT_EQ(s->Background, 0xFF000000u);
    EXPECT_EQ(s->ChartAreaHeight, 0.5);
    EXPECT_EQ(s->CursorTime, At(2024, 3, 5, 12, 0, 0));
    EXPECT_EQ(s->Symbol, u"GBPUSD");
    ExpectBuyAndSell(s->Trades);
    ExpectMarkedUpTexts(s->Texts);
}

// The note's font size is a regional number: written with the decimal
// separator of the reader's culture it reads whole, with the other it does not.
TEST(MqlDocuments, NoteReadsWithTheCultureItWasWrittenFor) {
    struct Case {
        const char* row;
        Culture culture;
        const char16_t* font;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"note.point", zerka::testing::EnUs(), u"Arial", true, false},
        {"note.comma", zerka::testing::DeDe(), u"Comic Sans MS", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto note = Document(c.row);
        EXPECT_TRUE(note.name.Is(u"EditMultilineText"));
        EXPECT_EQ(xml::GetString(note, u"ImageDirectory", u""),
                  u"C:\\Users\\Trader\\AppData\\Roaming\\MetaQuotes\\Terminal\\1A2B");
        EXPECT_EQ(xml::GetInt32(note, u"X", -1, c.culture), 500);
        EXPECT_EQ(xml::GetInt32(note, u"Y", -1, c.culture), 300);
        EXPECT_EQ(xml::GetInt32(note, u"Width", -1, c.culture), 300);
        EXPECT_EQ(xml::GetInt32(note, u"Height", -1, c.culture), 100);
        EXPECT_EQ(xml::GetUInt32(note, u"TextColor", 0, c.culture), 0x0000FFu);
        EXPECT_EQ(xml::GetUInt32(note, u"Background", 0, c.culture), 0xFFFFE0u);
        EXPECT_EQ(xml::GetInt64(note, u"Window", 0, c.culture), 4294967298);
        EXPECT_EQ(xml::GetInt32(note, u"Anchor", 8, c.culture), 4);
        EXPECT_EQ(xml::GetString(note, u"Font", u""), c.font);
        EXPECT_EQ(xml::GetDouble(note, u"FontSize", 20.0, c.culture), 20.5);
        EXPECT_EQ(xml::GetBool(note, u"FontBold", !c.bold), c.bold);
        EXPECT_EQ(xml::GetBool(note, u"FontItalic", !c.italic), c.italic);
        EXPECT_EQ(text::DecodeBase64Utf8(xml::GetString(note, u"UserText", u"")), u"Hello\r\nWorld & <friends> \u2713");
    }
    EXPECT_NE(xml::GetDouble(Document("note.point"), u"FontSize", 0.0, zerka::testing::DeDe()), 20.5);
}

TEST(MqlDocuments, PackedReportChoicesSelectTheNamedRows) {
    struct Case {
        const char* row;
        const char16_t* dateFormat;
        const char16_t* longWord;
        const char16_t* shortWord;
        const char16_t* tradeLineFormat;
        int priceDecimals;
        bool writeTexts;
    };
    const Case cases[] = {
        {"choices.samples", u"yyyy.MM.dd", u"Buy", u"Sell", u"{0}\t{1}\t{2}\t{3}\t{4}\t{5}", 5, true},
        {"choices.japanese", u"dd/MM/yyyy", u"\u8CB7\u3044", u"\u58F2\u308A", u"{7};{6};{0};{5}", 3, false},
        {"choices.last", u"d", u"\u8CB7", u"\u58F2", u"{7}\u3000{6}\u3000{0}", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string& packed = Rows().at(c.row);
        const size_t space = packed.find(' ');
        ReportFormatStore store;
        store.Configure(7, static_cast<uint32_t>(std::stoll(packed.substr(0, space))),
                        static_cast<uint32_t>(std::stoll(packed.substr(space + 1))));
        const ReportFormat format = store.ForClient(7);
        ASSERT_TRUE(format.Layout());
        EXPECT_EQ(format.Layout()->dateFormatText, c.dateFormat);
        EXPECT_EQ(format.Layout()->longWord, c.longWord);
        EXPECT_EQ(format.Layout()->shortWord, c.shortWord);
        EXPECT_EQ(format.TradeLineFormat(), c.tradeLineFormat);
        EXPECT_EQ(format.Layout()->priceDecimals, c.priceDecimals);
        EXPECT_EQ(format.WriteTexts(), c.writeTexts);
    }
}
