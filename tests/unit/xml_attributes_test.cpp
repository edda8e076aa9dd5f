#include "core/error.h"
#include "core/text/base64.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "settings/records.h"
#include "core/xml/xml_attributes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerka;
using namespace zerka::settings;
using zerka::testing::DeDe;
using zerka::testing::EnUs;

namespace {

xml::XmlElement Element(const std::string& utf8) { return xml::ParseDocument(text::Utf8ToUtf16(utf8)); }

}  // namespace

TEST(XmlAttributes, EmptyValueCountsAsMissing) {
    const auto e = Element("<a s='' n='' d='' b='' t='' w='   '/>");
    const Culture c = EnUs();
    EXPECT_EQ(xml::GetString(e, u"s", u"def"), u"def");
    EXPECT_EQ(xml::GetString(e, u"w", u"def"), u"   ");  // white space is a value
    EXPECT_EQ(xml::GetInt32(e, u"n", 7, c), 7);
    EXPECT_EQ(xml::GetDouble(e, u"d", 1.5, c), 1.5);
    EXPECT_EQ(xml::GetBool(e, u"b", true), true);
    const DateTime fallback{2000, 1, 2, 3, 4, 5};
    EXPECT_EQ(xml::GetDateTime(e, u"t", fallback), fallback);
    EXPECT_EQ(xml::GetDateTime(e, u"w", fallback), fallback);
    EXPECT_EQ(xml::GetString(e, u"missing", u"def"), u"def");
}

TEST(XmlAttributes, UnreadableValuesGiveTheDefault) {
    const auto e = Element("<a i='12x' big='4294967296' max='4294967295' neg='-5' z='-0' b='yes' B=' TRUE '/>");
    const Culture c = EnUs();
    EXPECT_EQ(xml::GetInt32(e, u"i", -1, c), -1);
    EXPECT_EQ(xml::GetUInt32(e, u"big", 9, c), 9u);
    EXPECT_EQ(xml::GetUInt32(e, u"max", 9, c), 4294967295u);
    EXPECT_EQ(xml::GetUInt32(e, u"neg", 9, c), 9u);
    EXPECT_EQ(xml::GetUInt32(e, u"z", 9, c), 0u);
    EXPECT_EQ(xml::GetInt64(e, u"big", 0, c), 4294967296);
    EXPECT_EQ(xml::GetBool(e, u"b", false), false);
    EXPECT_EQ(xml::GetBool(e, u"B", false), true);
}

TEST(XmlAttributes, DoublesFollowTheCulture) {
    const auto e = Element("<a v='1.23456'/>");
    EXPECT_DOUBLE_EQ(xml::GetDouble(e, u"v", -1, EnUs()), 1.23456);
    EXPECT_DOUBLE_EQ(xml::GetDouble(e, u"v", -1, DeDe()), 123456);
    EXPECT_DOUBLE_EQ(xml::GetDouble(e, u"v", -1, zerka::testing::FrFr()), -1);
}

TEST(DocumentDateTime, AcceptsTheFourPatternsOnly) {
    struct Case {
        std::u16string text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {u"2024.03.05 14:07", DateTime{2024, 3, 5, 14, 7, 0}},
        {u"2024.3.5 14:07:09", DateTime{2024, 3, 5, 14, 7, 9}},
        {u"2024.03.5 14:07", DateTime{2024, 3, 5, 14, 7, 0}},
        {u"2024.12.31 23:59:59", DateTime{2024, 12, 31, 23, 59, 59}},
        {u"2024.02.29 00:00", DateTime{2024, 2, 29, 0, 0, 0}},
        {u"2023.02.29 00:00", std::nullopt},
        {u"2024.02.30 00:00", std::nullopt},
        {u"2024-03-05 14:07", std::nullopt},
        {u"2024.03.05 4:07", std::nullopt},
        {u"2024.03.05  14:07", std::nullopt},
        {u" 2024.03.05 14:07", std::nullopt},
        {u"2024.03.05 14:07 ", std::nullopt},
        {u"2024.03.05 24:00", std::nullopt},
        {u"2024.03.05 14:60", std::nullopt},
        {u"2024.13.05 14:07", std::nullopt},
        {u"2024.03.05 14:07:9", std::nullopt},
        {u"2024.003.05 14:07", std::nullopt},
        {u"24.03.05 14:07", std::nullopt},
        {u"2024.03.05T14:07", std::nullopt},
        {u"2024.03.05 14:07:09.5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml::ParseDocumentDateTime(c.text), c.expected) << text::Utf16ToUtf8(c.text);
    }
}

TEST(TradeRecord, ReadsWithDefaultsAndRefusesNonBooleanDirection) {
    const auto trades = Element(
        "<Trades><A IsBuy='TRUE' EntryTime='2023.11.20 09:15' ExitTime='2023.11.20 14:40:30' EntryPrice='1.0912'"
        " ExitPrice='1,09375' ProfitInPips='25.5'/><B/><C IsBuy=' false '/></Trades>");
    const auto read = TradeRecord::ArrayFromXml(&trades, EnUs());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[0].IsBuy);
    EXPECT_EQ(read[0].EntryTime, (DateTime{2023, 11, 20, 9, 15, 0}));
    EXPECT_EQ(read[0].ExitTime, (DateTime{2023, 11, 20, 14, 40, 30}));
    EXPECT_DOUBLE_EQ(read[0].EntryPrice, 1.0912);
    EXPECT_DOUBLE_EQ(read[0].ExitPrice, 109375);  // a comma groups digits in en-US
    EXPECT_EQ(read[0].ProfitInPips, u"25.5");
    EXPECT_FALSE(read[1].IsBuy);
    EXPECT_EQ(read[1].EntryTime, kDefaultDate);
    EXPECT_TRUE(std::isnan(read[1].EntryPrice));
    EXPECT_TRUE(std::isnan(read[1].ExitPrice));
    EXPECT_EQ(read[1].ProfitInPips, u"0.0");
    EXPECT_FALSE(read[2].IsBuy);

    EXPECT_TRUE(TradeRecord::ArrayFromXml(nullptr, EnUs()).empty());
    EXPECT_THROW(TradeRecord::FromXml(Element("<T IsBuy='1'/>"), EnUs()), FormatError);
}

TEST(TradeRecord, ComparesByEntryTimeAlone) {
    TradeRecord early, late;
    early.EntryTime = {2023, 1, 1, 0, 0, 0};
    late.EntryTime = {2023, 1, 1, 0, 0, 1};
    late.IsBuy = true;
    EXPECT_LT(early.CompareTo(late), 0);
    EXPECT_GT(late.CompareTo(early), 0);
    TradeRecord same = early;
    same.IsBuy = true;
    same.ProfitInPips = u"9";
    EXPECT_EQ(early.CompareTo(same), 0);
}

TEST(ChartText, ContentWinsOverEncodedContent) {
    const std::string encoded = text::EncodeBase64("line one\r\n<b>&\"two\"");
    const auto texts = Element(
        "<Texts><T Time='2023.11.20 10:00' Content='Breakout' EncodedContent='!!'/>"
        "<T EncodedContent='" +
        encoded + "'/><T Content=''/><T/></Texts>");
    const auto read = ChartText::ArrayFromXml(&texts);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].Content, u"Breakout");
    EXPECT_EQ(read[0].Time, (DateTime{2023, 11, 20, 10, 0, 0}));
    EXPECT_EQ(read[1].Content, u"line one\r\n<b>&\"two\"");
    EXPECT_EQ(read[1].Time, kDefaultDate);
    EXPECT_EQ(read[2].Content, u"");
    EXPECT_EQ(read[3].Content, u"");
    EXPECT_THROW(ChartText::FromXml(Element("<T EncodedContent='abc'/>")), FormatError);
}
