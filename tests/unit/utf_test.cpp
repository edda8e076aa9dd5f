#include "core/text/utf.h"

#include <gtest/gtest.h>

using zerka::text::Utf16ToUtf8;
using zerka::text::Utf8ToUtf16;

TEST(Utf8ToUtf16, DecodesWellFormedTextOfEveryLength) {
    EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9\xE8\xB2\xB7\xF0\x9F\x98\x80"), u"A\u00E9\u8CB7\U0001F600");
}

TEST(Utf8ToUtf16, KeepsByteOrderMarkAsCharacter) { EXPECT_EQ(Utf8ToUtf16("\xEF\xBB\xBFok"), u"\uFEFFok"); }

TEST(Utf8ToUtf16, ReplacesEachIllFormedSubsequence) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},                            // lone continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong lead bytes are never valid
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xE8\xB2", u"\uFFFD"},                            // truncated at the end: one replacement
        {"\xE8\xB2z", u"\uFFFDz"},                          // truncated before an ASCII byte
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
}

TEST(Utf16ToUtf8, RoundTripsAndReplacesLoneSurrogates) {
    const std::u16string text = u"x\u00E9\u8CB7\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}
