#include "capture/report.h"
#include "core/error.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::settings;

namespace {

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

ReportFormat Format(uint8_t date, uint8_t words, uint8_t splitter, uint8_t trade, uint8_t digits) {
    ReportFormat format;
    format.Configure(date, words, splitter, trade, digits, true);
    return format;
}

const std::string kSeparator(56, '=');

const char* kWorkedExample =
    "<MetatraderCaptureSetting Symbol='EURUSD' CaptureTextOnlyLongerThan='2' CursorTime='2023.11.20 13:45:00'>"
    "<Trades>"
    "<T IsBuy='true' EntryTime='2023.11.20 09:15:00' EntryPrice='1.0912' ExitTime='2023.11.20 14:40:30'"
    " ExitPrice='1.09375' ProfitInPips='25.5'/>"
    "<T IsBuy='false' EntryTime='2023.11.17 22:05:00' EntryPrice='1.0915' ExitTime='2023.11.18 01:30:00'"
    " ExitPrice='1.0903' ProfitInPips='12'/>"
    "</Trades>"
    "<Texts><T Time='2023.11.20 10:00:00' Content='Breakout'/><T Time='2023.11.20 11:00:00' Content='ok'/>"
    "<T Time='2023.11.20 12:30:00' Content='Line one&#13;&#10;Line two'/></Texts>"
    "</MetatraderCaptureSetting>";

TerminalCaptureSetting WorkedExample(const Culture& culture) {
    return *TerminalCaptureSetting::FromXml(xml::ParseDocument(text::Utf8ToUtf16(kWorkedExample)),
                                              ReadOptions{culture, 32});
}

std::string ReportFile(const ReportFormat& format, const Culture& culture) {
    TerminalCaptureSetting setting = WorkedExample(culture);
    return Utf8(ChartCapture::CombineReports(CursorText(format, setting.CursorTime, culture),
                                             TerminalReportDocument(format, culture, setting)));
}

}  // namespace

TEST(Report, WorkedExampleComesOutExactly) {
    const std::string expected =
        "2023.11.20-13:45:00\r\n"
        "\r\n"
        "#### TRADES\r\n"
        "Sell\t2023.11.17-22:05:00\t1.09150\t2023.11.18-01:30:00\t1.09030\t12 pips\r\n"
        "Buy\t2023.11.20-09:15:00\t1.09120\t2023.11.20-14:40:30\t1.09375\t25.5 pips\r\n"
        "\r\n"
        "#### TEXTS\r\n"
        "# TEXTS\r\n"
        "2023.11.20-10:00:00\tBreakout\r\n" +
        kSeparator + "\r\n" +
        "2023.11.20-12:30:00\r\n"
        "Line one\r\n"
        "Line two\r\n" +
        kSeparator + "\r\n" + "\r\n";
    EXPECT_EQ(ReportFile(Format(0, 2, 0, 0, 5), zerka::testing::EnUs()), expected);
}

TEST(Report, WorkedExampleWithCommaSplitterAndSymbolTemplate) {
    const std::string report = ReportFile(Format(0, 2, 1, 4, 5), zerka::testing::EnUs());
    EXPECT_NE(report.find("#### TRADES\r\nEURUSD,2023.11.17,Sell,12 pips\r\nEURUSD,2023.11.20,Buy,25.5 pips\r\n"),
              std::string::npos)
        << report;
}

TEST(Report, RegionalSettingsChangeSeparatorsAndReadPrices) {
    // The same document under de-DE: the prices "1.0912" read as grouped
    // integers, and dates and prices are written with de-DE's symbols.
    const std::string report = ReportFile(Format(3, 2, 0, 0, 2), zerka::testing::DeDe());
    EXPECT_NE(report.find("Sell\t11.17.2023-22:05:00\t10915,00\t11.18.2023-01:30:00\t10903,00\t12 pips"),
              std::string::npos)
        << report;
    const std::string us = ReportFile(Format(3, 2, 0, 0, 2), zerka::testing::EnUs());
    EXPECT_NE(us.find("Sell\t11/17/2023-22:05:00\t1.09\t11/18/2023-01:30:00\t1.09\t12 pips"), std::string::npos) << us;
}

TEST(Report, TradesAreWrittenByEntryTimeLeavingTheCallersListAloneAndNaNPricesWritten) {
    std::vector<TradeRecord> trades(3);
    trades[0].EntryTime = {2023, 1, 3, 0, 0, 0};
    trades[1].EntryTime = {2023, 1, 1, 0, 0, 0};
    trades[2].EntryTime = {2023, 1, 2, 0, 0, 0};
    for (auto& t : trades) t.EntryPrice = t.ExitPrice = std::numeric_limits<double>::quiet_NaN();
    trades[0].ProfitInPips = u"c";
    trades[1].ProfitInPips = u"a";
    trades[2].ProfitInPips = u"b";
    const std::string report =
        Utf8(ChartCapture::BuildTradesReport(Format(0, 0, 0, 2, 5), u"X", trades, zerka::testing::EnUs()));
    EXPECT_EQ(report, "#### TRADES\r\nShort\ta pips\r\nShort\tb pips\r\nShort\tc pips\r\n");
    EXPECT_EQ(trades[0].ProfitInPips, u"c");
    EXPECT_EQ(trades[1].ProfitInPips, u"a");

    const std::string prices =
        Utf8(ChartCapture::BuildTradesReport(Format(0, 0, 0, 0, 2), u"X", trades, zerka::testing::EnUs()));
    EXPECT_NE(prices.find("\tNaN\t"), std::string::npos) << prices;
}

TEST(Report, UnconfiguredFormat) {
    const ReportFormat unconfigured;
    std::vector<TradeRecord> none;
    EXPECT_EQ(ChartCapture::BuildTradesReport(unconfigured, u"X", none, zerka::testing::EnUs()), u"");
    std::vector<TradeRecord> one(1);
    EXPECT_THROW(ChartCapture::BuildTradesReport(unconfigured, u"X", one, zerka::testing::EnUs()),
                 InvalidOperationError);

    // Without a date pattern, dates take the general date-and-time form.
    const std::vector<ChartText> texts = {{u"note", {2023, 11, 20, 13, 45, 0}}};
    EXPECT_EQ(Utf8(ChartCapture::BuildTextsReport(unconfigured, texts, 2, zerka::testing::EnUs())),
              "# TEXTS\r\n11/20/2023 1:45:00 PM-13:45:00\tnote\r\n");
}

TEST(Report, TextsThresholdAndBlocks) {
    const ReportFormat format = Format(6, 0, 1, 0, 5);  // "d" and a "," splitter, never used for texts
    const std::vector<ChartText> texts = {
        {u"", {2023, 11, 20, 13, 45, 0}},
        {u"ab", {2023, 11, 20, 13, 45, 0}},
        {u"abc", {2023, 11, 20, 13, 45, 0}},
        {u"a\nb", {2023, 11, 20, 13, 45, 0}},
        {u"c\rd", {2023, 11, 20, 13, 45, 0}},
    };
    const Culture gb = zerka::testing::EnGb();
    EXPECT_EQ(Utf8(ChartCapture::BuildTextsReport(format, texts, 2, gb)),
              "# TEXTS\r\n20/11/2023-13:45:00\tabc\r\n" + kSeparator + "\r\n20/11/2023-13:45:00\r\na\nb\r\n" +
                  kSeparator + "\r\n" + kSeparator + "\r\n20/11/2023-13:45:00\r\nc\rd\r\n" + kSeparator + "\r\n");
    EXPECT_EQ(Utf8(ChartCapture::BuildTextsReport(format, texts, 100, gb)), "# TEXTS\r\n");
    // An unsigned threshold of 2^31 or more arrives negative: even empty texts are written.
    EXPECT_EQ(Utf8(ChartCapture::BuildTextsReport(format, {texts[0]}, static_cast<int32_t>(0x80000000u), gb)),
              "# TEXTS\r\n20/11/2023-13:45:00\t\r\n");
    EXPECT_EQ(Utf8(ChartCapture::BuildTextsReport(format, {texts[0], texts[1]}, 0, gb)),
              "# TEXTS\r\n20/11/2023-13:45:00\tab\r\n");
    EXPECT_EQ(ChartCapture::BuildTextsReport(format, {}, 0, gb), u"");
}

TEST(Report, ChartDocumentWithoutTradesStartsWithEmptyLine) {
    const ChartCaptureSetting setting =
        *ChartCaptureSetting::FromXml(xml::ParseDocument(u"<ChartCaptureSetting CaptureTextOnlyLongerThan='0'>"
                                                         u"<Target Symbol='EURUSD' TimeframeText='H1'><Texts>"
                                                         u"<T Time='2023.11.20 10:00' Content='x'/></Texts></Target>"
                                                         u"<Target Symbol='USDJPY' TimeframeText='M5'/>"
                                                         u"</ChartCaptureSetting>"),
                                      ReadOptions{zerka::testing::EnUs(), 32});
    const ReportFormat format = Format(0, 0, 0, 0, 5);
    ChartReportDocument document(format, zerka::testing::EnUs(), setting);
    for (const auto& target : setting.Targets) document.AppendTarget(target);
    EXPECT_EQ(Utf8(document.Text()),
              "\r\n#### TEXTS\r\n==== EURUSD : H1\r\n# TEXTS\r\n2023.11.20-10:00:00\tx\r\n\r\n"
              "==== USDJPY : M5\r\n\r\n");
}

TEST(Report, ChartDocumentTradesCarryTheFirstTargetsSymbol) {
    const ChartCaptureSetting setting = *ChartCaptureSetting::FromXml(
        xml::ParseDocument(u"<ChartCaptureSetting><Trades><T IsBuy='true' EntryTime='2023.11.20 09:15'/></Trades>"
                           u"<Target Symbol='EURUSD' TimeframeText='H1'/><Target Symbol='USDJPY' TimeframeText='M5'/>"
                           u"</ChartCaptureSetting>"),
        ReadOptions{zerka::testing::EnUs(), 32});
    const ChartReportDocument document(Format(0, 2, 1, 7, 5), zerka::testing::EnUs(), setting);
    EXPECT_EQ(Utf8(document.Text()), "#### TRADES\r\nEURUSD,2023.11.20,Buy\r\n\r\n#### TEXTS\r\n");
}

TEST(Report, CombineReportsAndCursorText) {
    EXPECT_EQ(ChartCapture::CombineReports(u"", u"body"), u"body");
    EXPECT_EQ(ChartCapture::CombineReports(u"cursor", u"body"), u"cursor\r\n\r\nbody");
    const ReportFormat format = Format(0, 0, 0, 0, 5);
    EXPECT_EQ(CursorText(format, kDefaultDate, zerka::testing::EnUs()), u"");
    EXPECT_EQ(ChartCapture::FormatDateTime(u"yyyy.MM.dd", {2023, 11, 20, 13, 45, 0}, zerka::testing::EnUs()),
              u"2023.11.20-13:45:00");
}
