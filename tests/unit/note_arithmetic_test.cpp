#include "notes/image_name.h"
#include "notes/note_anchor.h"
#include "notes/note_results.h"

#include <gtest/gtest.h>

#include <set>

using zerka::notes::AnchorOffset;
using zerka::notes::AnchorPointFromTopLeft;
using zerka::notes::TopLeftFromAnchorPoint;
using zerka::platform::Point;

TEST(NoteAnchor, OffsetsUseTruncatedHalves) {
    struct Case {
        int32_t anchor;
        Point offset;  // for a 301 x 101 text area
    };
    const Case cases[] = {
        {0, {0, 0}},     {1, {0, 50}},    {2, {0, 101}},  {3, {150, 101}}, {4, {301, 101}}, {5, {301, 50}},
        {6, {301, 0}},   {7, {150, 0}},   {8, {150, 50}}, {9, {0, 0}},     {-1, {0, 0}},    {16, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnchorOffset(c.anchor, 301, 101), c.offset) << "anchor " << c.anchor;
    }
}

TEST(NoteAnchor, ShiftAndReportAreInverse) {
    EXPECT_EQ(TopLeftFromAnchorPoint({500, 300}, 4, 300, 100), (Point{200, 200}));
    for (int32_t anchor = -1; anchor <= 9; ++anchor) {
        for (const Point p : {Point{0, 0}, Point{500, 300}, Point{-40, 70000}, Point{INT32_MIN, INT32_MAX}}) {
            const Point topLeft = TopLeftFromAnchorPoint(p, anchor, 9, 7);
            EXPECT_EQ(AnchorPointFromTopLeft(topLeft, anchor, 9, 7), p) << "anchor " << anchor;
        }
    }
}

TEST(NoteResults, FlagsCarryStyleAndLowFourAnchorBits) {
    struct Case {
        bool bold;
        bool italic;
        int32_t anchor;
        int32_t flags;
    };
    const Case cases[] = {
        {false, false, 0, 0x8000}, {true, false, 8, 0x8000 | 1 | 32}, {false, true, 4, 0x8000 | 2 | 16},
        {true, true, 9, 0x8000 | 3 | 36}, {false, false, 16, 0x8000}, {false, false, -1, 0x8000 | 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zerka::notes::NoteFlags(c.bold, c.italic, c.anchor), c.flags) << "anchor " << c.anchor;
    }
}

TEST(NoteResults, PackingKeepsLow16BitsOfEachHalf) {
    using zerka::notes::PackHalves;
    EXPECT_EQ(PackHalves(500, 300), 32768300);
    EXPECT_EQ(PackHalves(300, 100), (300 << 16) | 100);
    EXPECT_EQ(PackHalves(0, -1), 0xFFFF);                    // a negative low half keeps only its low bits
    EXPECT_EQ(PackHalves(-1, 5), static_cast<int32_t>(0xFFFF0005u));
    EXPECT_EQ(PackHalves(65536 + 7, 65536 + 9), (7 << 16) | 9);  // 65536 wraps away
    EXPECT_EQ(PackHalves(0x8000, 1), INT32_MIN + 1);          // a high half of 0x8000 turns the sign
}

TEST(ImageName, IsARandomLowerCaseGuidWithBmpExtension) {
    std::set<std::u16string> names;
    for (int i = 0; i < 1000; ++i) {
        const std::u16string name = zerka::notes::NewImageName();
        ASSERT_EQ(name.size(), 40u);
        for (size_t j = 0; j < 36; ++j) {
            const char16_t c = name[j];
            if (j == 8 || j == 13 || j == 18 || j == 23) {
                EXPECT_EQ(c, u'-');
            } else {
                EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << j;
            }
        }
        EXPECT_EQ(name.substr(36), u".bmp");
        EXPECT_EQ(name[14], u'4');  // version 4
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_EQ(zerka::notes::ImageNameOf({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 1, 2, 3, 4, 5, 6, 0xFF}),
              u"01234567-89ab-cdef-0001-0203040506ff.bmp");
}
