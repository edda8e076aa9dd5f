#include "core/culture/date_formatting.h"
#include "core/culture/number_formatting.h"
#include "core/text/utf.h"
#include "cultures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zerka;
using namespace zerka::testing;

namespace {

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

const DateTime kAfternoon{2023, 11, 20, 13, 45, 7};
const DateTime kMorning{2024, 3, 5, 9, 7, 9};

}  // namespace

TEST(FormatDate, CustomPatternsUseTheCulturesSeparators) {
    struct Case {
        std::u16string pattern;
        Culture culture;
        DateTime t;
        std::string expected;
    };
    const Case cases[] = {
        {u"yyyy.MM.dd", EnUs(), kMorning, "2024.03.05"},
        {u"yyyy/MM/dd", DeDe(), kMorning, "2024.03.05"},
        {u"yyyy/MM/dd", EnUs(), kMorning, "2024/03/05"},
        {u"MM/dd/yyyy", EnGb(), kMorning, "03/05/2024"},
        {u"dd.MM.yyyy", EnUs(), kMorning, "05.03.2024"},
        {u"-HH:mm:ss", EnUs(), kAfternoon, "-13:45:07"},
        {u"yyyyMMdd-HHmmss", DeDe(), kAfternoon, "20231120-134507"},
        {u"d", EnUs(), kMorning, "3/5/2024"},
        {u"d", EnGb(), kAfternoon, "20/11/2023"},
        {u"d", DeDe(), kMorning, "05.03.2024"},
        {u"d", JaJp(), kMorning, "2024/03/05"},
        {u"h:mm tt", EnUs(), kAfternoon, "1:45 PM"},
        // The 12-hour clock has no hour 0: midnight and noon are both 12.
        {u"h:mm tt", EnUs(), {2024, 3, 5, 0, 5, 0}, "12:05 AM"},
        {u"hh:mm tt", EnUs(), {2024, 3, 5, 12, 30, 0}, "12:30 PM"},
        {u"h:mm tt", EnUs(), {2024, 3, 5, 11, 59, 0}, "11:59 AM"},
        {u"'at' HH\\h", EnUs(), kMorning, "at 09h"},
        {u"yy M d", EnUs(), kMorning, "24 3 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(FormatDate(c.pattern, c.t, c.culture)), c.expected)
            << "pattern " << Utf8(c.pattern) << " at " << c.t.hour << ":" << c.t.minute;
    }
}

TEST(FormatDate, GeneralFormIsShortDateAndLongTime) {
    EXPECT_EQ(Utf8(FormatGeneralDate(kAfternoon, EnUs())), "11/20/2023 1:45:07 PM");
    EXPECT_EQ(Utf8(FormatGeneralDate(kMorning, DeDe())), "05.03.2024 09:07:09");
    EXPECT_EQ(Utf8(FormatGeneralDate(kMorning, JaJp())), "2024/03/05 9:07:09");
}

TEST(FormatFixed, RoundsHalfAwayFromZeroOnFifteenDigits) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    const Case cases[] = {
        {1.0915, 3, "1.092"},
        {2.675, 2, "2.68"},
        {1.0912, 5, "1.09120"},
        {1.09375, 5, "1.09375"},
        {-2.675, 2, "-2.68"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {-0.5, 0, "-1"},
        {-0.004, 2, "0.00"},  // rounds to zero: no minus sign
        {-0.0, 3, "0.000"},
        {0, 0, "0"},
        {9.9999, 2, "10.00"},
        {999.5, 0, "1000"},
        {123456789.125, 2, "123456789.13"},
        {1e20, 1, "100000000000000000000.0"},
        {0.000012345, 5, "0.00001"},
        {0.000015, 5, "0.00002"},
        {1e-20, 3, "0.000"},
        {1.1, 20, "1.10000000000000000000"},  // beyond 15 digits: zeros
        {0.1 + 0.2, 16, "0.3000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(FormatFixed(c.value, c.decimals, EnUs())), c.expected) << c.value;
}

TEST(FormatFixed, UsesTheCulturesSymbols) {
    EXPECT_EQ(Utf8(FormatFixed(1.0912, 5, DeDe())), "1,09120");
    EXPECT_EQ(Utf8(FormatFixed(1234567.5, 1, FrFr())), "1234567,5");  // never grouped
    EXPECT_EQ(Utf8(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 5, EnUs())), "NaN");
    EXPECT_EQ(Utf8(FormatFixed(-std::numeric_limits<double>::infinity(), 2, EnUs())), "-Infinity");
    EXPECT_EQ(FormatFixed(1.5, 255, EnUs()).size(), 257u);
}
