// Font faces as GDI sees them on this system, and the replacement rule.

#include "core/text/utf.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_gdiplus.h"
#include "platform/win32/win32_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using zerka::win32::GdiFaceExists;

std::string Utf8(const std::u16string& text) { return zerka::text::Utf16ToUtf8(text); }

std::u16string Lowered(std::u16string text) {
    for (char16_t& c : text) c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return text;
}

TEST(Fonts, KnowsWhichFacesExist) {
    const std::u16string message = zerka::win32::MessageFontFace();
    ASSERT_FALSE(message.empty());
    struct Row {
        std::u16string face;
        bool exists;
    };
    const Row rows[] = {{message, true},        {Lowered(message), true},
                        {u"DejaVu Sans", true}, {u"No Such Face Zq", false},
                        {u"", false},           {std::u16string(40, u'A'), false}};
    for (const Row& row : rows) EXPECT_EQ(GdiFaceExists(row.face), row.exists) << Utf8(row.face);
}

TEST(Fonts, TakesTheFirstExistingReplacement) {
    struct Row {
        std::u16string face;
        std::set<std::u16string> existing;
        std::optional<std::u16string> chosen;
    };
    const Row rows[] = {
        {u"Segoe UI", {u"Segoe UI", u"Tahoma"}, u"Segoe UI"},
        {u"Segoe UI", {u"DejaVu Sans", u"Liberation Sans"}, u"Liberation Sans"},
        {u"segoe ui", {u"DejaVu Sans"}, u"DejaVu Sans"},
        {u"Arial", {u"Tahoma", u"Liberation Sans"}, u"Liberation Sans"},
        {u"Meiryo UI", {u"Noto Sans CJK JP", u"DejaVu Sans"}, u"Noto Sans CJK JP"},
        {u"MS Gothic", {u"Noto Sans CJK JP", u"Noto Sans Mono CJK JP"}, u"Noto Sans Mono CJK JP"},
        {u"Courier New", {u"DejaVu Sans Mono", u"Liberation Mono"}, u"Liberation Mono"},
        {u"Comic Sans MS", {u"DejaVu Sans"}, u"DejaVu Sans"},
        {u"Segoe UI Symbol", {u"DejaVu Sans"}, u"DejaVu Sans"},
        {u"Segoe UI", {u"Noto Sans CJK JP"}, std::nullopt},
        {u"No Such Face Zq", {u"DejaVu Sans"}, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto chosen = zerka::win32::FirstExistingFace(
            row.face, [&](const std::u16string& face) { return row.existing.count(face) > 0; });
        EXPECT_EQ(chosen, row.chosen) << Utf8(row.face);
    }
}

TEST(Fonts, EveryFaceTheProductNamesResolvesToOneThatDrawsItsText) {
    const std::u16string latin = u"Choose the date 2024.03.05";
    const std::u16string japanese = u"\u30C1\u30E3\u30FC\u30C8\u65E5\u4ED8\u3092\u9078\u629E";
    struct Row {
        std::u16string face;
        std::u16string text;
        bool resolvedForText;  // false: resolved without the text, which must still be drawn
    };
    const Row rows[] = {{u"Segoe UI", latin, false},
                        {u"Courier New", latin, false},
                        {u"Arial", latin, false},
                        {u"Comic Sans MS", latin, false},
                        {u"Segoe UI Symbol", latin, false},
                        {u"Meiryo UI", japanese, false},
                        {u"MS Gothic", japanese, false},
                        {u"No Such Face Zq", latin, false},
                        {u"Segoe UI", u"Cancel / \u30AD\u30E3\u30F3\u30BB\u30EB", true},
                        {u"Courier New", u"2024\u5E743\u67085\u65E5", true},
                        {u"No Such Face Zq", japanese, true}};
    for (const Row& row : rows) {
        const std::u16string resolved = zerka::win32::ResolveGdiFace(row.face, row.resolvedForText ? row.text : u"");
        SCOPED_TRACE(Utf8(row.face) + " -> " + Utf8(resolved) + " for " + Utf8(row.text));
        EXPECT_TRUE(GdiFaceExists(resolved));
        EXPECT_TRUE(zerka::win32::GdiFaceDraws(resolved, row.text));
    }
    EXPECT_EQ(zerka::win32::ResolveGdiFace(u"No Such Face Zq"), zerka::win32::MessageFontFace());
    EXPECT_FALSE(zerka::win32::GdiFaceDraws(u"DejaVu Sans Mono", japanese)) << "a face without Japanese glyphs";
}

TEST(Fonts, MakesTheFontOfTheResolvedFaceAtTheDpi) {
    struct Row {
        float points;
        int dpi;
        bool bold;
        LONG height;
    };
    const Row rows[] = {{10, 96, false, -13}, {16, 96, true, -21}, {10, 144, false, -20}, {9, 120, false, -15}};
    for (const Row& row : rows) {
        const zerka::win32::Font font = zerka::win32::CreateGdiFont(u"Meiryo UI", row.points, row.dpi, row.bold);
        LOGFONTW made{};
        ASSERT_TRUE(GetObjectW(font.Get(), sizeof(made), &made));
        EXPECT_EQ(made.lfHeight, row.height) << row.points << " pt at " << row.dpi;
        EXPECT_EQ(made.lfWeight, row.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(std::u16string(zerka::win32::Utf16(made.lfFaceName)), zerka::win32::ResolveGdiFace(u"Meiryo UI"));
    }
}

// The family GDI+ knows by that name, as GDI+ names it: a face the system
// maps to another is that other.
std::string GdiplusName(const Gdiplus::FontFamily& family) {
    wchar_t name[LF_FACESIZE] = L"";
    return family.GetFamilyName(name) == Gdiplus::Ok ? Utf8(zerka::win32::Utf16(name)) : "";
}

// Charts draw with GDI+, the note and the date picker with GDI: a missing
// face gets the same replacement in both. Under the test bed Wine maps
// "MS Gothic" to a free face; the others are missing.
TEST(Fonts, ChartsAndDialogsReplaceAMissingFaceAlike) {
    const zerka::win32::GdiplusSession session;
    for (const std::u16string face : {u"MS Gothic", u"Meiryo UI", u"Comic Sans MS", u"Segoe UI Symbol"}) {
        const auto forCharts = zerka::win32::FindFontFamily(face, Gdiplus::FontStyleRegular);
        const Gdiplus::FontFamily forDialogs(zerka::win32::Wide(zerka::win32::ResolveGdiFace(face)));
        ASSERT_TRUE(forCharts);
        EXPECT_EQ(GdiplusName(*forCharts), GdiplusName(forDialogs)) << Utf8(face);
    }
}

}  // namespace
