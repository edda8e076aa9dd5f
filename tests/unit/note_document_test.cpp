#include "core/error.h"
#include "core/xml/xml_reader.h"
#include "cultures.h"
#include "notes/note_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using zerka::notes::NoteDocument;
using zerka::notes::ReadNoteDocument;

namespace {

const std::u16string kGeometry = u" ImageDirectory='C:\\notes' X='10' Y='20' Width='300' Height='100'";

std::u16string Note(const std::u16string& attributes) { return u"<EditMultilineText" + attributes + u"/>"; }

NoteDocument Read(const std::u16string& attributes, const zerka::Culture& culture = zerka::testing::EnUs()) {
    auto note = ReadNoteDocument(Note(kGeometry + attributes), culture);
    if (!note) throw std::logic_error("refused");
    return *note;
}

}  // namespace

TEST(NoteDocument, RefusesInTheOrderOfItsChecks) {
    struct Case {
        std::u16string document;
        bool refused;
    };
    const Case cases[] = {
        {u"<Other" + kGeometry + u"/>", true},
        {u"<editMultilineText" + kGeometry + u"/>", true},
        {Note(u" X='10' Y='20' Width='300' Height='100'"), true},
        {Note(u" ImageDirectory=' \t ' X='10' Y='20' Width='300' Height='100'"), true},
        {Note(u" ImageDirectory='&#x3000;' X='10' Y='20' Width='300' Height='100'"), true},  // ideographic space
        {Note(u" ImageDirectory='d' X='-1' Y='20' Width='300' Height='100'"), true},
        {Note(u" ImageDirectory='d' X='ten' Y='20' Width='300' Height='100'"), true},
        {Note(u" ImageDirectory='d' X='10' Width='300' Height='100'"), true},
        {Note(u" ImageDirectory='d' X='10' Y='20' Width='0' Height='100'"), true},
        {Note(u" ImageDirectory='d' X='10' Y='20' Width='300'"), true},
        {Note(u" ImageDirectory='d' X='10' Y='20' Width='300' Height='-5'"), true},
        {Note(u" ImageDirectory='d' X='2147483648' Y='20' Width='300' Height='100'"), true},  // out of range
        {Note(u" ImageDirectory='d' X='0' Y='0' Width='1' Height='1'"), false},
        {Note(u" ImageDirectory='d' X=' +7 ' Y='20' Width='300' Height='100'"), false},
        // Geometry is checked before the text is decoded or the font made.
        {Note(u" ImageDirectory='d' X='10' Y='20' Width='0' Height='100' UserText='***' FontSize='0'"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!ReadNoteDocument(c.document, zerka::testing::EnUs()).has_value(), c.refused)
            << std::string(c.document.begin(), c.document.end());
    }
}

TEST(NoteDocument, MissingValuesTakeTheirDefaults) {
    const NoteDocument note = Read(u"");
    EXPECT_EQ(note.ImageDirectory, u"C:\\notes");
    EXPECT_EQ(note.X, 10);
    EXPECT_EQ(note.Y, 20);
    EXPECT_EQ(note.Width, 300);
    EXPECT_EQ(note.Height, 100);
    EXPECT_EQ(note.TextColor, 0xFFFF00FFu);   // magenta
    EXPECT_EQ(note.Background, 0xFF00FFFFu);  // cyan
    EXPECT_EQ(note.Window, 0);
    EXPECT_EQ(note.Anchor, 8);
    EXPECT_EQ(note.Font.family, u"Arial");
    EXPECT_EQ(note.Font.sizePoints, 20.0f);
    EXPECT_FALSE(note.Font.bold);
    EXPECT_FALSE(note.Font.italic);
    EXPECT_EQ(note.UserText, u"");
}

TEST(NoteDocument, ReadsEachValueByItsTypedReader) {
    const NoteDocument note = Read(
        u" TextColor='255' Background='4294967295' Window='4294967297' Anchor='4' Font='Courier New'"
        u" FontSize='12.5' FontBold='TRUE' FontItalic=' true ' UserText='w6Fyb8WhCmI='");
    EXPECT_EQ(note.TextColor, 0xFF0000FFu);  // 255 is the blue byte
    EXPECT_EQ(note.Background, 0xFFFFFFFFu);
    EXPECT_EQ(note.Window, 1);  // low 32 bits only
    EXPECT_EQ(note.Anchor, 4);
    EXPECT_EQ(note.Font.family, u"Courier New");
    EXPECT_EQ(note.Font.sizePoints, 12.5f);
    EXPECT_TRUE(note.Font.bold);
    EXPECT_TRUE(note.Font.italic);
    EXPECT_EQ(note.UserText, u"\u00e1ro\u0161\nb");
}

TEST(NoteDocument, UnreadableValuesFallBackSilently) {
    const NoteDocument note =
        Read(u" TextColor='0xFF' Background='-5' Anchor='x' FontSize='big' FontBold='1' FontItalic='yes' Font=''");
    EXPECT_EQ(note.TextColor, 0xFFFF00FFu);
    EXPECT_EQ(note.Background, 0xFF00FFFFu);
    EXPECT_EQ(note.Anchor, 8);
    EXPECT_EQ(note.Font.sizePoints, 20.0f);
    EXPECT_FALSE(note.Font.bold);
    EXPECT_FALSE(note.Font.italic);
    EXPECT_EQ(note.Font.family, u"Arial");
}

TEST(NoteDocument, NumbersFollowTheCallersRegionalRules) {
    EXPECT_EQ(Read(u" FontSize='12,5'", zerka::testing::DeDe()).Font.sizePoints, 12.5f);
    EXPECT_EQ(Read(u" FontSize='12,5'", zerka::testing::EnUs()).Font.sizePoints, 125.0f);  // "," groups
}

TEST(NoteDocument, InvalidTextIsDecodedToReplacementCharacters) {
    EXPECT_EQ(Read(u" UserText='/w=='").UserText, u"\uFFFD");  // the byte 0xFF alone
}

TEST(NoteDocument, RaisesForWhatCannotBeRead) {
    const auto culture = zerka::testing::EnUs();
    EXPECT_THROW(ReadNoteDocument(u"<EditMultilineText", culture), zerka::xml::XmlError);
    EXPECT_THROW(ReadNoteDocument(u"", culture), zerka::xml::XmlError);
    EXPECT_THROW(Read(u" UserText='abc'"), zerka::FormatError);
    for (const char16_t* size : {u"0", u"-3", u"NaN", u"Infinity", u"1e30", u"16384.5", u"1e-50"}) {
        EXPECT_THROW(Read(std::u16string(u" FontSize='") + size + u"'"), zerka::ArgumentError)
            << std::string(size, size + std::char_traits<char16_t>::length(size));
    }
    EXPECT_EQ(Read(u" FontSize='16384'").Font.sizePoints, 16384.0f);
}

TEST(NoteDocument, LargeTextArrivesWhole) {
    std::u16string encoded;
    for (int i = 0; i < 1 << 20; ++i) encoded += u"4oKs";  // U+20AC each
    const NoteDocument note = Read(u" UserText='" + encoded + u"'");
    ASSERT_EQ(note.UserText.size(), size_t{1} << 20);
    EXPECT_EQ(note.UserText.front(), u'\u20AC');
    EXPECT_EQ(note.UserText.back(), u'\u20AC');
}
