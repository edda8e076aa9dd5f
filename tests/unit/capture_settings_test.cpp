#include "core/error.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "settings/capture_settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerka;
using namespace zerka::settings;

namespace {

ReadOptions Options32(const Culture& culture = zerka::testing::EnUs()) { return ReadOptions{culture, 32}; }

std::optional<ChartCaptureSetting> ReadChart(const std::string& utf8, const ReadOptions& options = Options32()) {
    return ChartCaptureSetting::FromXml(xml::ParseDocument(text::Utf8ToUtf16(utf8)), options);
}

std::optional<TerminalCaptureSetting> ReadTerminal(const std::string& utf8) {
    return TerminalCaptureSetting::FromXml(xml::ParseDocument(text::Utf8ToUtf16(utf8)), Options32());
}

// The message of the error that reading the document raises.
template <typename Read>
std::string ErrorOf(Read read) {
    try {
        read();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no error>";
}

// The defaults both documents share.
void ExpectCommonDefaults(const CaptureSettingCommon& s) {
    EXPECT_EQ(s.SaveFolder, u"{Desktop}");
    EXPECT_FALSE(s.ClipboardHorizontal);
    EXPECT_EQ(s.FileNameBase, u"ZerkaCapture-");
    EXPECT_EQ(s.ChartDescriptionFontName, u"MS Gothic");
    EXPECT_EQ(s.ChartDescriptionFontSize, 36.0f);
    EXPECT_EQ(s.ChartDescriptionColor, 0xFF000000u);
    EXPECT_FALSE(s.PrintDescription);
    EXPECT_EQ(s.ChartViewportStart, kDefaultDate);
    EXPECT_EQ(s.ChartViewportEnd, kDefaultDate);
    EXPECT_EQ(s.DefaultChartViewTime, kDefaultDate);
    EXPECT_FALSE(s.OpenImageAfterCapture);
    EXPECT_EQ(s.ImageAppPath, u"");
    EXPECT_EQ(s.TextAppPath, u"");
    EXPECT_EQ(s.CaptureTextOnlyLongerThan, 2u);
    EXPECT_TRUE(s.ShowImageCopiedToClipboardMessage);
    EXPECT_EQ(s.CursorTime, kDefaultDate);
    EXPECT_TRUE(s.PngColourReduction);
}

}  // namespace

TEST(ChartCaptureSetting, EmptyRootGivesAllDefaults) {
    const auto s = ReadChart("<ChartCaptureSetting/>");
    ASSERT_TRUE(s);
    ExpectCommonDefaults(*s);
    EXPECT_EQ(s->SaveMode, SaveMode::OneFilePerChart);
    EXPECT_EQ(s->WaitAfterChartSizeChanged, 0u);
    EXPECT_EQ(s->PictureFileWait, 10000u);
    EXPECT_TRUE(s->ForceRedrawAfterChartSizeChanged);
    EXPECT_TRUE(s->Targets.empty());
    EXPECT_TRUE(s->Trades.empty());

    // Empty values count as missing.
    const auto empty = ReadChart("<ChartCaptureSetting FileNameBase='' SaveFolder='' ChartDescriptionFontName=''/>");
    EXPECT_EQ(empty->FileNameBase, u"ZerkaCapture-");
    EXPECT_EQ(empty->SaveFolder, u"{Desktop}");
    EXPECT_EQ(empty->ChartDescriptionFontName, u"MS Gothic");
}

TEST(CaptureSettings, PngColourReductionIsReadByBothDocuments) {
    for (const char* value : {"false", "False", "FALSE"}) {
        const std::string attribute = std::string(" PngColourReduction='") + value + "'/>";
        EXPECT_FALSE(ReadChart("<ChartCaptureSetting" + attribute)->PngColourReduction) << value;
        EXPECT_FALSE(ReadTerminal("<MetatraderCaptureSetting" + attribute)->PngColourReduction) << value;
    }
    EXPECT_TRUE(ReadChart("<ChartCaptureSetting PngColourReduction='true'/>")->PngColourReduction);
    EXPECT_TRUE(ReadTerminal("<MetatraderCaptureSetting PngColourReduction='True'/>")->PngColourReduction);
}

TEST(ChartCaptureSetting, OtherRootsGiveNoRecord) {
    EXPECT_FALSE(ReadChart("<MetatraderCaptureSetting/>"));
    EXPECT_FALSE(ReadChart("<chartcapturesetting/>"));
    EXPECT_FALSE(ReadChart("<p:ChartCaptureSetting xmlns:p='urn:x'/>"));
}

TEST(ChartCaptureSetting, ReadsTargetsTradesAndValues) {
    const auto s = ReadChart(
        "<ChartCaptureSetting SaveMode='SingleFileVertical' SaveFolder='C:\\Shots\\{Symbol}' FileNameBase='{Symbol}-'"
        " ChartDescriptionFontName='Arial' ChartDescriptionFontSize='12.5' ChartDescriptionColor='16711680'"
        " PrintDescription='True' ChartViewportStart='2023.11.17 00:00' ChartViewportEnd='2023.11.20 23:00'"
        " DefaultChartViewTime='2023.11.20 00:00' OpenImageAfterCapture='true' ImageAppPath='C:\\v.exe'"
        " TextAppPath='notepad.exe' CaptureTextOnlyLongerThan='5' WaitAfterChartSizeChanged='250'"
        " ForceRedrawAfterChartSizeChanged='false' ShowImageCopiedToClipboardMessage='FALSE'"
        " CursorTime='2023.11.20 13:45:00' PictureFileWait='2500'>"
        "<Trades><T IsBuy='true'/><T/></Trades>"
        "<Target Symbol='EURUSD' TimeframeText='H1' Window='-1' Background='-1' ChartAreaHeight='0.75'"
        " PictureFile='C:\\Terminal\\MQL5\\Files\\run 1\\chart.bmp'>"
        "<Texts><T Content='first'/></Texts><Texts><T Content='ignored'/></Texts></Target>"
        "<Texts><T Content='never read'/></Texts>"
        "<Target Symbol='USDJPY' Window='2147483647'/>"
        "<Trades><T IsBuy='false' ProfitInPips='3'/></Trades>"
        "</ChartCaptureSetting>");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SaveMode, SaveMode::SingleFileVertical);
    EXPECT_EQ(s->SaveFolder, u"C:\\Shots\\{Symbol}");
    EXPECT_EQ(s->FileNameBase, u"{Symbol}-");
    EXPECT_EQ(s->ChartDescriptionFontName, u"Arial");
    EXPECT_EQ(s->ChartDescriptionFontSize, 12.5f);
    EXPECT_EQ(s->ChartDescriptionColor, 0xFFFF0000u);
    EXPECT_TRUE(s->PrintDescription);
    EXPECT_EQ(s->ChartViewportStart, (DateTime{2023, 11, 17, 0, 0, 0}));
    EXPECT_EQ(s->ChartViewportEnd, (DateTime{2023, 11, 20, 23, 0, 0}));
    EXPECT_EQ(s->DefaultChartViewTime, (DateTime{2023, 11, 20, 0, 0, 0}));
    EXPECT_TRUE(s->OpenImageAfterCapture);
    EXPECT_EQ(s->ImageAppPath, u"C:\\v.exe");
    EXPECT_EQ(s->TextAppPath, u"notepad.exe");
    EXPECT_EQ(s->CaptureTextOnlyLongerThan, 5u);
    EXPECT_EQ(s->WaitAfterChartSizeChanged, 250u);
    EXPECT_EQ(s->PictureFileWait, 2500u);
    EXPECT_FALSE(s->ForceRedrawAfterChartSizeChanged);
    EXPECT_FALSE(s->ShowImageCopiedToClipboardMessage);
    EXPECT_EQ(s->CursorTime, (DateTime{2023, 11, 20, 13, 45, 0}));

    ASSERT_EQ(s->Targets.size(), 2u);
    const auto& first = s->Targets[0];
    EXPECT_EQ(first.Symbol, u"EURUSD");
    EXPECT_EQ(first.TimeframeText, u"H1");
    EXPECT_EQ(first.Window, -1);
    EXPECT_EQ(first.Background, 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(first.ChartAreaHeight, 0.75);
    EXPECT_EQ(first.PictureFile, u"C:\\Terminal\\MQL5\\Files\\run 1\\chart.bmp");
    ASSERT_EQ(first.Texts.size(), 1u);
    EXPECT_EQ(first.Texts[0].Content, u"first");
    const auto& second = s->Targets[1];
    EXPECT_EQ(second.Window, 2147483647);
    EXPECT_EQ(second.Background, 0xFF000000u);
    EXPECT_DOUBLE_EQ(second.ChartAreaHeight, 1.0);
    EXPECT_EQ(second.PictureFile, u"");
    EXPECT_TRUE(second.Texts.empty());

    ASSERT_EQ(s->Trades.size(), 3u);  // both Trades elements, in document order
    EXPECT_TRUE(s->Trades[0].IsBuy);
    EXPECT_EQ(s->Trades[2].ProfitInPips, u"3");
}

TEST(ChartCaptureSetting, SaveFolderClipboardWords) {
    struct Case {
        std::string folder;
        std::optional<std::u16string> saveFolder;
        bool horizontal;
    };
    const Case cases[] = {
        {"{CLIPBOARD}", std::nullopt, false},
        {"{clipboardh}", std::nullopt, true},
        {" {Clipboard}", u" {Clipboard}", false},
        {"{Clipboard} ", u"{Clipboard} ", false},
        {"D:\\x", u"D:\\x", false},
    };
    for (const Case& c : cases) {
        const auto s = ReadChart("<ChartCaptureSetting SaveFolder='" + c.folder + "'/>");
        EXPECT_EQ(s->SaveFolder, c.saveFolder) << c.folder;
        EXPECT_EQ(s->ClipboardHorizontal, c.horizontal) << c.folder;
    }
}

TEST(ChartCaptureSetting, SaveModeNumbersAndNames) {
    struct Case {
        std::string value;
        int32_t mode;
    };
    const Case cases[] = {
        {"2", 2},
        {"SingleFileLeftToRightTopToBottom", 2},
        {" 7 ", 7},
        {"-3", -3},
        {"+1", 1},
        {"OneFilePerChart, SingleFileVertical", 1},
        {"SingleFileVertical,SingleFileLeftToRightTopToBottom", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int32_t>(ReadChart("<ChartCaptureSetting SaveMode='" + c.value + "'/>")->SaveMode),
                  c.mode)
            << c.value;
    }
    for (const std::string bad :
         {"singlefilevertical", "Vertical", "1,2", "2147483648", "  ", "1.0", "SingleFileVertical,"}) {
        EXPECT_THROW(ReadChart("<ChartCaptureSetting SaveMode='" + bad + "'/>"), Error) << bad;
    }
}

TEST(ChartCaptureSetting, StrictValuesRaiseErrors) {
    struct Case {
        std::string attributes;
        std::string message;  // a part of the error's message
    };
    const Case cases[] = {
        {"FileNameBase='a:b'", "File name has invalid character(s)."},
        {"FileNameBase='a/b'", "File name has invalid character(s)."},
        {"FileNameBase='a&#9;b'", "File name has invalid character(s)."},
        {"ChartDescriptionFontSize='big'", "ChartDescriptionFontSize"},
        {"ChartDescriptionFontSize='1e39'", "out of range"},
        {"ChartDescriptionColor='0xFF'", "ChartDescriptionColor"},
        {"ChartDescriptionColor='2147483648'", "out of range"},
        {"PrintDescription='1'", "PrintDescription"},
        {"OpenImageAfterCapture='yes'", "OpenImageAfterCapture"},
        {"ForceRedrawAfterChartSizeChanged='no'", "ForceRedrawAfterChartSizeChanged"},
        {"ShowImageCopiedToClipboardMessage='x'", "ShowImageCopiedToClipboardMessage"},
        {"PngColourReduction='no'", "PngColourReduction"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf([&] { ReadChart("<ChartCaptureSetting " + c.attributes + "/>"); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.attributes << ": " << message;
    }
    EXPECT_EQ(ErrorOf([] { ReadChart("<ChartCaptureSetting FileNameBase='{Symbol}_x'/>"); }), "<no error>");
    // The tolerant values never raise.
    EXPECT_EQ(
        ErrorOf([] {
            ReadChart(
                "<ChartCaptureSetting CaptureTextOnlyLongerThan='-1' WaitAfterChartSizeChanged='x' PictureFileWait='-5'"
                " ChartViewportStart='2023-01-01 00:00' CursorTime='soon'/>");
        }),
        "<no error>");
}

TEST(ChartCaptureSetting, StrictNumbersAreCultureIndependent) {
    for (const Culture& culture : {zerka::testing::EnUs(), zerka::testing::DeDe(), zerka::testing::FrFr()}) {
        const auto s = ReadChart(
            "<ChartCaptureSetting ChartDescriptionFontSize='12,5'><Target ChartAreaHeight=' 0.5e0 '/>"
            "<Trades><T EntryPrice='1.5'/></Trades></ChartCaptureSetting>",
            Options32(culture));
        EXPECT_EQ(s->ChartDescriptionFontSize, 125.0f);  // the comma groups digits
        EXPECT_DOUBLE_EQ(s->Targets[0].ChartAreaHeight, 0.5);
    }
    // Only the trades' prices follow the regional rules.
    EXPECT_DOUBLE_EQ(ReadChart("<ChartCaptureSetting><Trades><T EntryPrice='1.5'/></Trades></ChartCaptureSetting>",
                               Options32(zerka::testing::DeDe()))
                         ->Trades[0]
                         .EntryPrice,
                     15);
    for (const std::string words : {"NaN", "Infinity", "-Infinity"}) {
        EXPECT_NO_THROW(
            ReadChart("<ChartCaptureSetting><Target ChartAreaHeight='" + words + "'/></ChartCaptureSetting>"));
    }
    EXPECT_THROW(ReadChart("<ChartCaptureSetting><Target ChartAreaHeight='nan'/></ChartCaptureSetting>"), Error);
    EXPECT_THROW(ReadChart("<ChartCaptureSetting><Target ChartAreaHeight='1e400'/></ChartCaptureSetting>"), Error);
}

TEST(ChartCaptureSetting, WindowHandlesMustFitThePointerWidth) {
    const std::string document = "<ChartCaptureSetting><Target Window='4294967295'/></ChartCaptureSetting>";
    EXPECT_THROW(ReadChart(document, Options32()), OverflowError);
    EXPECT_EQ(ReadChart(document, ReadOptions{zerka::testing::EnUs(), 64})->Targets[0].Window, 4294967295);
    EXPECT_EQ(ReadChart("<ChartCaptureSetting><Target Window='-2147483648'/></ChartCaptureSetting>")->Targets[0].Window,
              -2147483648LL);
    EXPECT_THROW(ReadChart("<ChartCaptureSetting><Target Window='12ab'/></ChartCaptureSetting>"), FormatError);
}

TEST(ChartCaptureSetting, FirstUnreadableValueInReadingOrderIsReported) {
    struct Case {
        std::string document;
        std::string reported;
    };
    const Case cases[] = {
        {"<ChartCaptureSetting PrintDescription='x' SaveMode='bad'/>", "save mode"},
        {"<ChartCaptureSetting ShowImageCopiedToClipboardMessage='x' FileNameBase='?'/>", "File name"},
        {"<ChartCaptureSetting CursorTime='x' ForceRedrawAfterChartSizeChanged='x'><Target Window='x'/>"
         "</ChartCaptureSetting>",
         "ForceRedrawAfterChartSizeChanged"},
        {"<ChartCaptureSetting><Target Window='x' Background='y'/><Trades><T IsBuy='z'/></Trades>"
         "</ChartCaptureSetting>",
         "\"Window\""},
        {"<ChartCaptureSetting><Trades><T IsBuy='z'/></Trades><Target Window='x'/></ChartCaptureSetting>", "\"IsBuy\""},
        {"<ChartCaptureSetting><Target><Texts><T EncodedContent='***'/></Texts></Target></ChartCaptureSetting>",
         "Base64"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf([&] { ReadChart(c.document); });
        EXPECT_NE(message.find(c.reported), std::string::npos) << c.document << ": " << message;
    }
}

TEST(TerminalCaptureSetting, EmptyRootGivesAllDefaults) {
    const auto s = ReadTerminal("<MetatraderCaptureSetting/>");
    ASSERT_TRUE(s);
    ExpectCommonDefaults(*s);
    EXPECT_EQ(s->Window, 0);
    EXPECT_EQ(s->ChartDescriptionWindow, 0);
    EXPECT_EQ(s->Background, 0xFF000000u);
    EXPECT_DOUBLE_EQ(s->ChartAreaHeight, 1.0);
    EXPECT_TRUE(s->Trades.empty());
    EXPECT_TRUE(s->Texts.empty());
    EXPECT_EQ(s->Symbol, u"");
    EXPECT_FALSE(ReadTerminal("<ChartCaptureSetting/>"));
}

TEST(TerminalCaptureSetting, ReadsOnlyFirstTradesAndTextsAndIgnoresChartOnlyValues) {
    const auto s = ReadTerminal(
        "<MetatraderCaptureSetting SaveMode='nonsense' TimeframeText='H1' WaitAfterChartSizeChanged='x'"
        " Window='100' ChartDescriptionWindow='200' Background='255' ChartAreaHeight='0.8' Symbol='EURUSD'"
        " SaveFolder='{ClipboardH}'>"
        "<Target><Texts><T Content='in target'/></Texts></Target>"
        "<Trades><T IsBuy='true'/></Trades><Trades><T/><T/></Trades>"
        "<Texts><T Content='first'/></Texts><Texts><T Content='second'/></Texts>"
        "</MetatraderCaptureSetting>");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Window, 100);
    EXPECT_EQ(s->ChartDescriptionWindow, 200);
    EXPECT_EQ(s->Background, 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(s->ChartAreaHeight, 0.8);
    EXPECT_EQ(s->Symbol, u"EURUSD");
    EXPECT_FALSE(s->SaveFolder);
    EXPECT_TRUE(s->ClipboardHorizontal);
    ASSERT_EQ(s->Trades.size(), 1u);
    ASSERT_EQ(s->Texts.size(), 1u);
    EXPECT_EQ(s->Texts[0].Content, u"first");
}

TEST(TerminalCaptureSetting, FirstUnreadableValueInReadingOrderIsReported) {
    const std::string message = ErrorOf([] {
        ReadTerminal(
            "<MetatraderCaptureSetting ShowImageCopiedToClipboardMessage='x'><Trades><T IsBuy='y'/>"
            "</Trades></MetatraderCaptureSetting>");
    });
    EXPECT_NE(message.find("ShowImageCopiedToClipboardMessage"), std::string::npos) << message;
    EXPECT_NE(ErrorOf([] {
                  ReadTerminal("<MetatraderCaptureSetting ChartDescriptionWindow='x' Window='y'/>");
              }).find("\"Window\""),
              std::string::npos);
}
