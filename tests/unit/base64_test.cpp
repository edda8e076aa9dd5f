#include "core/error.h"
#include "core/text/base64.h"
#include "core/text/utf.h"

#include <gtest/gtest.h>

using zerka::text::DecodeBase64;
using zerka::text::DecodeBase64Utf8;
using zerka::text::EncodeBase64;

TEST(Base64, DecodesValidTexts) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"TWFu", "Man"},
        {u"TWE=", "Ma"},
        {u"TQ==", "M"},
        {u"TW\r\nFu", "Man"},    // line break inside
        {u" T W\tF u ", "Man"},  // spaces and tabs anywhere
        {u"+/+/", "\xFB\xFF\xBF"},
        {u"    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zerka::text::Utf16ToUtf8(c.text));
        auto bytes = DecodeBase64(c.text);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.bytes);
    }
}

TEST(Base64, RefusesInvalidTexts) {
    const std::u16string cases[] = {
        u"TWF",   // not a multiple of four
        u"TW=u",  // fill before data
        u"T===",  // three fill characters
        u"====",
        u"TQ==TWFu",   // data after the fill
        u"-_-_",       // URL-safe alphabet
        u"TWF\u00FC",  // letter outside the alphabet
        u"TWFu\v",     // vertical tab is not skipped
        std::u16string(u"TWFu\0", 5),
    };
    for (const std::u16string& text : cases) EXPECT_FALSE(DecodeBase64(text).has_value());
}

TEST(Base64, RoundTripsEveryRemainderLength) {
    for (const std::string bytes : {"", "a", "ab", "abc", "abcd", "\x00\xFF\x80"}) {
        auto decoded = DecodeBase64(zerka::text::Utf8ToUtf16(EncodeBase64(bytes)));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64Utf8, DecodesTextAndRaisesOnInvalidBase64) {
    EXPECT_EQ(DecodeBase64Utf8(u"77u/6LK344GE"), u"\uFEFF\u8CB7\u3044");  // BOM kept
    EXPECT_EQ(DecodeBase64Utf8(u"/w=="), u"\uFFFD");                      // not UTF-8
    EXPECT_THROW(DecodeBase64Utf8(u"abc"), zerka::FormatError);
}
