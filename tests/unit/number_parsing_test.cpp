#include "core/culture/number_parsing.h"
#include "core/text/utf.h"
#include "cultures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zerka;
using zerka::testing::DeDe;
using zerka::testing::EnUs;
using zerka::testing::FrFr;

TEST(ParseInteger, AcceptsSignedDigitsWithWhiteSpaceInRange) {
    const Culture c = EnUs();
    struct Case {
        std::u16string text;
        ParseStatus status;
        int64_t value;
    };
    const Case cases[] = {
        {u"42", ParseStatus::Ok, 42},
        {u" \t-17\r\n", ParseStatus::Ok, -17},
        {u"+5", ParseStatus::Ok, 5},
        {u"-0", ParseStatus::Ok, 0},
        {u"2147483647", ParseStatus::Ok, 2147483647},
        {u"2147483648", ParseStatus::OutOfRange, 0},
        {u"-2147483649", ParseStatus::OutOfRange, 0},
        {u"99999999999999999999999", ParseStatus::OutOfRange, 0},
        {u"1,000", ParseStatus::Malformed, 0},
        {u"1.0", ParseStatus::Malformed, 0},
        {u"0x10", ParseStatus::Malformed, 0},
        {u"- 5", ParseStatus::Malformed, 0},
        {u"5-", ParseStatus::Malformed, 0},
        {u"", ParseStatus::Malformed, 0},
        {u"-", ParseStatus::Malformed, 0},
        {u"\u00A05", ParseStatus::Malformed, 0},  // only ASCII white space counts
        {u"\uFF15", ParseStatus::Malformed, 0},   // full-width digit
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(zerka::text::Utf16ToUtf8(k.text));
        const auto parsed = ParseInteger(k.text, c, INT32_MIN, INT32_MAX);
        EXPECT_EQ(parsed.status, k.status);
        if (parsed.ok()) {
            EXPECT_EQ(parsed.value, k.value);
        }
    }
    EXPECT_EQ(ParseInteger(u"-9223372036854775808", c, INT64_MIN, INT64_MAX).value, INT64_MIN);
    EXPECT_FALSE(ParseInteger(u"9223372036854775808", c, INT64_MIN, INT64_MAX).ok());
    EXPECT_FALSE(ParseInteger(u"4294967296", c, 0, UINT32_MAX).ok());
    EXPECT_FALSE(ParseInteger(u"-5", c, 0, UINT32_MAX).ok());
}

TEST(ParseDouble, FollowsTheCulturesSeparators) {
    struct Case {
        std::u16string text;
        Culture culture;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {u"1.23456", EnUs(), true, 1.23456},
        {u"1.23456", DeDe(), true, 123456},  // the point groups digits there
        {u"1.23456", FrFr(), false, 0},      // and means nothing here
        {u"1,5", DeDe(), true, 1.5},
        {u"1,5", EnUs(), true, 15},
        {u"1,234,567.5", EnUs(), true, 1234567.5},
        {u"1.234.567,5", DeDe(), true, 1234567.5},
        {u"1\u00A0234,5", FrFr(), true, 1234.5},
        {u"1 234,5", FrFr(), true, 1234.5},  // typed space for a non-breaking one
        {u"1 234.5", EnUs(), false, 0},
        {u",5", EnUs(), false, 0},     // grouping only after a digit
        {u"1.5,0", EnUs(), false, 0},  // and only before the decimal separator
        {u".5", EnUs(), true, 0.5},
        {u"5.", EnUs(), true, 5},
        {u"  -2.5e3 ", EnUs(), true, -2500},
        {u"+1E-2", EnUs(), true, 0.01},
        {u"1e", EnUs(), false, 0},
        {u"e5", EnUs(), false, 0},
        {u"1e400", EnUs(), false, 0},
        {u"1e-400", EnUs(), true, 0},
        {u"0.0000001e-400", EnUs(), true, 0},
        {u"NaN", EnUs(), true, std::numeric_limits<double>::quiet_NaN()},
        {u"Infinity", EnUs(), true, std::numeric_limits<double>::infinity()},
        {u" -Infinity ", EnUs(), true, -std::numeric_limits<double>::infinity()},
        {u"nan", EnUs(), false, 0},
        {u"", EnUs(), false, 0},
        {u"1.2.3", EnUs(), false, 0},
    };
    for (const Case& k : cases) {
        const auto parsed = ParseDouble(k.text, k.culture);
        EXPECT_EQ(parsed.ok(), k.ok) << std::string(k.text.begin(), k.text.end());
        if (!parsed.ok() || !k.ok) continue;
        if (std::isnan(k.value)) {
            EXPECT_TRUE(std::isnan(parsed.value));
        } else {
            EXPECT_DOUBLE_EQ(parsed.value, k.value);
        }
    }
}

TEST(ParseBooleanWord, AcceptsTheTwoWordsInAnyCase) {
    EXPECT_EQ(ParseBooleanWord(u"TRUE"), true);
    EXPECT_EQ(ParseBooleanWord(u" false\t"), false);
    EXPECT_EQ(ParseBooleanWord(u"\u3000True\u00A0"), true);
    EXPECT_EQ(ParseBooleanWord(u"1"), std::nullopt);
    EXPECT_EQ(ParseBooleanWord(u"yes"), std::nullopt);
    EXPECT_EQ(ParseBooleanWord(u"tru e"), std::nullopt);
    EXPECT_EQ(ParseBooleanWord(u""), std::nullopt);
}
