#include "core/text/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zerka::text::Excerpt;
using zerka::text::QuotedExcerpt;
using zerka::text::QuotedPath;

const std::string kEllipsis = "\xE2\x80\xA6";
const std::u16string kPair = u"\U0001F600";  // one character, two units
const std::string kPairUtf8 = "\xF0\x9F\x98\x80";

std::u16string Repeat(std::u16string_view piece, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(Excerpt, KeepsShortValuesWholeAndCutsLongOnesAfterWholeCharacters) {
    struct Case {
        const char* name;
        std::u16string value;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"exactly 64", Repeat(u"a", 64), std::string(64, 'a')},
        {"65 is cut to 64", Repeat(u"a", 65), std::string(64, 'a') + kEllipsis},
        {"a huge value", Repeat(u"7", 1 << 20), std::string(64, '7') + kEllipsis},
        {"64 pairs are 64 characters", Repeat(kPair, 64),
         [] {
             std::string s;
             for (int i = 0; i < 64; ++i) s += kPairUtf8;
             return s;
         }()},
        {"a pair as the 64th character stays whole", Repeat(u"a", 63) + kPair + u"b",
         std::string(63, 'a') + kPairUtf8 + kEllipsis},
        {"a pair just past the cut is left out whole", Repeat(u"a", 64) + kPair, std::string(64, 'a') + kEllipsis},
        {"an unpaired surrogate is one character", u"\xD800" + Repeat(u"a", 63), "\xEF\xBF\xBD" + std::string(63, 'a')},
        {"an unpaired high surrogate at the cut", Repeat(u"a", 63) + u"\xD800" + u"b",
         std::string(63, 'a') + "\xEF\xBF\xBD" + kEllipsis},
        {"non-ASCII characters count once", Repeat(u"\u00E9", 65),
         [] {
             std::string s;
             for (int i = 0; i < 64; ++i) s += "\xC3\xA9";
             return s + "\xE2\x80\xA6";
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Excerpt(c.value), c.expected) << c.name;
}

TEST(Excerpt, QuotesPutTheEllipsisInsideAndKeepOrdinaryPathsWhole) {
    EXPECT_EQ(QuotedExcerpt(u"C:\\x"), "\"C:\\x\"");
    EXPECT_EQ(QuotedExcerpt(Repeat(u"1", 100)), "\"" + std::string(64, '1') + kEllipsis + "\"");
    EXPECT_EQ(QuotedExcerpt(Repeat(u"1", 100), 3), "\"111" + kEllipsis + "\"");
    EXPECT_EQ(QuotedPath(Repeat(u"p", 260)), "\"" + std::string(260, 'p') + "\"");
    EXPECT_EQ(QuotedPath(Repeat(u"p", 1 << 20)), "\"" + std::string(260, 'p') + kEllipsis + "\"");
}

}  // namespace
