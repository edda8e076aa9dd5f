// Reads the regional format under the locale that ctest gives the Wine
// process (LC_ALL), and checks it against what that locale means.

#include "core/text/utf.h"
#include "platform/win32/win32_regional.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::u16string& text) { return zerka::text::Utf16ToUtf8(text); }

TEST(Regional, FollowsTheUserLocale) {
    const char* expected = std::getenv("ZERKA_EXPECTED_LOCALE");
    ASSERT_NE(expected, nullptr) << "run with ZERKA_EXPECTED_LOCALE set";
    const zerka::Culture culture = zerka::win32::ReadUserCulture();
    const std::string locale(expected);
    if (locale == "de-DE") {
        EXPECT_EQ(Utf8(culture.decimalSeparator), ",");
        EXPECT_EQ(Utf8(culture.groupSeparator), ".");
        EXPECT_EQ(Utf8(culture.dateSeparator), ".");
        EXPECT_NE(culture.shortDatePattern.find(u"yyyy"), std::u16string::npos);
        EXPECT_EQ(culture.shortDatePattern.find(u"d"), 0u) << Utf8(culture.shortDatePattern);  // day first
    } else if (locale == "en-US") {
        EXPECT_EQ(Utf8(culture.decimalSeparator), ".");
        EXPECT_EQ(Utf8(culture.groupSeparator), ",");
        EXPECT_EQ(Utf8(culture.dateSeparator), "/");
        EXPECT_EQ(Utf8(culture.shortDatePattern), "M/d/yyyy");
    } else {
        FAIL() << "no expectations for " << locale;
    }
    EXPECT_EQ(Utf8(culture.timeSeparator), ":");
    EXPECT_EQ(Utf8(culture.negativeSign), "-");
    EXPECT_FALSE(culture.positiveInfinitySymbol.empty());
    EXPECT_FALSE(culture.nanSymbol.empty());
}

}  // namespace
