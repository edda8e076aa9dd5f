#include "core/error.h"
#include "settings/report_format.h"
#include "test_module.h"

#include <gtest/gtest.h>

using zerka::settings::ReportFormat;
using zerka::settings::ReportFormatStore;

namespace {

uint32_t Pack(uint8_t date, uint8_t words, uint8_t splitter, uint8_t trade) {
    return uint32_t(date) | uint32_t(words) << 8 | uint32_t(splitter) << 16 | uint32_t(trade) << 24;
}

}  // namespace

TEST(ReportFormat, UnconfiguredHasNoTextsAndNoTradeLineFormat) {
    const ReportFormat format;
    EXPECT_FALSE(format.Layout());
    EXPECT_FALSE(format.DateFormatText());
    EXPECT_FALSE(format.WriteTexts());
    EXPECT_THROW(format.TradeLineFormat(), zerka::InvalidOperationError);
}

TEST(ReportFormat, ChoiceTables) {
    const char16_t* dates[] = {u"yyyy.MM.dd", u"yyyy/MM/dd", u"MM.dd.yyyy", u"MM/dd/yyyy",
                               u"dd.MM.yyyy", u"dd/MM/yyyy", u"d",          u"yyyy.MM.dd"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ReportFormat::DateFormatString(uint8_t(i)), dates[i]) << "choice " << i;
    EXPECT_EQ(ReportFormat::DateFormatString(255), u"yyyy.MM.dd");

    struct Words {
        uint8_t value;
        std::u16string longWord, shortWord;
    };
    for (const Words& w : {Words{0, u"Long", u"Short"}, Words{1, u"L", u"S"}, Words{2, u"Buy", u"Sell"},
                           Words{3, u"B", u"S"}, Words{4, u"\u8CB7\u3044", u"\u58F2\u308A"},
                           Words{5, u"\u8CB7", u"\u58F2"}, Words{6, u"Buy", u"Sell"}, Words{255, u"Buy", u"Sell"}}) {
        SCOPED_TRACE(testing::Message() << "direction words " << int(w.value));
        const zerka::settings::DirectionWords words = ReportFormat::DirectionWordsOf(w.value);
        EXPECT_EQ(words.longWord, w.longWord);
        EXPECT_EQ(words.shortWord, w.shortWord);
    }

    const char16_t* splitters[] = {u"\t", u",", u";", u" ", u"\u3000", u"\t"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReportFormat::SplitterString(uint8_t(i)), splitters[i]) << "splitter " << i;

    EXPECT_EQ(ReportFormat::TradeFormatString(0), u"{0}\t{1}\t{2}\t{3}\t{4}\t{5}");
    EXPECT_EQ(ReportFormat::TradeFormatString(3), u"{7}\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}");
    EXPECT_EQ(ReportFormat::TradeFormatString(7), u"{7}\t{6}\t{0}");
    EXPECT_EQ(ReportFormat::TradeFormatString(8), ReportFormat::TradeFormatString(0));
}

TEST(ReportFormat, TradeLineFormatReplacesTabsWithSplitter) {
    ReportFormat format;
    format.Configure(0, 0, 2, 1, 0, false);
    EXPECT_EQ(format.TradeLineFormat(), u"{6};{0};{5}");
    format.Configure(0, 0, 3, 0, 0, false);
    EXPECT_EQ(format.TradeLineFormat(), u"{0} {1} {2} {3} {4} {5}");
    format.Configure(0, 0, 0, 0, 0, false);
    EXPECT_EQ(format.TradeLineFormat(), u"{0}\t{1}\t{2}\t{3}\t{4}\t{5}");
}

TEST(ReportFormatStore, UnpacksTheChoices) {
    struct Case {
        uint32_t i1, i2;
        std::u16string date, longWord, splitter;
        int priceDecimals;
        bool writeTexts;
    };
    const Case cases[] = {
        {0, 0, u"yyyy.MM.dd", u"Long", u"\t", 0, false},
        {0xFFFFFFFF, 0, u"yyyy.MM.dd", u"Buy", u"\t", 0, false},
        {Pack(0, 1, 2, 3), 261, u"yyyy.MM.dd", u"L", u";", 5, true},
        {Pack(6, 4, 4, 0), 5, u"d", u"\u8CB7\u3044", u"\u3000", 5, false},
        {Pack(5, 0, 1, 0), 0x205, u"dd/MM/yyyy", u"Long", u",", 5, false},  // bit 9 is ignored
        {0, 0xFFFFFFFF, u"yyyy.MM.dd", u"Long", u"\t", 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "i1 0x" << c.i1 << ", i2 0x" << c.i2);
        ReportFormatStore store;
        store.Configure(3, c.i1, c.i2);
        const ReportFormat format = store.ForClient(3);
        ASSERT_TRUE(format.Layout());
        EXPECT_EQ(format.DateFormatText(), c.date);
        EXPECT_EQ(format.Layout()->longWord, c.longWord);
        EXPECT_EQ(format.Layout()->splitterText, c.splitter);
        EXPECT_EQ(format.Layout()->priceDecimals, c.priceDecimals);
        EXPECT_EQ(format.WriteTexts(), c.writeTexts);
    }
}

TEST(InitializeCaptureSettings, ConfiguresEachClientSeparately) {
    zerka::testing::TestModule t;
    const int32_t first = t.Open(), second = t.Open();
    const auto send = [&](int32_t client, uint32_t i1, uint32_t i2) {
        zerka::host::HandlerArgs args;
        args.clientHandle = client;
        args.i1 = static_cast<int32_t>(i1);
        args.i2 = static_cast<int32_t>(i2);
        return t.Send(u"InitializeCaptureSettings", args);
    };

    // A client that was never configured is created unconfigured on first use.
    EXPECT_FALSE(t.module.ReportFormats().ForClient(second).DateFormatText());

    EXPECT_EQ(send(first, Pack(1, 2, 1, 4), 0x103), 0);
    EXPECT_EQ(send(second, Pack(4, 0, 0, 0), 0), 0);
    ReportFormat a = t.module.ReportFormats().ForClient(first);
    EXPECT_EQ(a.DateFormatText(), u"yyyy/MM/dd");
    EXPECT_EQ(a.TradeLineFormat(), u"{7},{6},{0},{5}");
    EXPECT_EQ(a.Layout()->priceDecimals, 3);
    EXPECT_TRUE(a.WriteTexts());
    EXPECT_EQ(t.module.ReportFormats().ForClient(second).DateFormatText(), u"dd.MM.yyyy");

    // A second configuration replaces every choice.
    EXPECT_EQ(send(first, 0, 0), 0);
    a = t.module.ReportFormats().ForClient(first);
    EXPECT_EQ(a.DateFormatText(), u"yyyy.MM.dd");
    EXPECT_EQ(a.Layout()->longWord, u"Long");
    EXPECT_EQ(a.TradeLineFormat(), u"{0}\t{1}\t{2}\t{3}\t{4}\t{5}");
    EXPECT_FALSE(a.WriteTexts());
    EXPECT_EQ(t.module.ReportFormats().ForClient(second).DateFormatText(), u"dd.MM.yyyy");
    EXPECT_TRUE(t.fake.boxes.shown.empty());
}
