// GDI+ text on pictures: measuring, drawing, bold, and faces the system lacks.

#include "core/error.h"
#include "core/image/image.h"
#include "platform/win32/win32_text_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerka::e2e {
namespace {

using platform::FontSpec;
using platform::TextSize;

constexpr uint32_t kWhite = 0xFFFFFFFF;
const std::u16string kLine = u"2024.03.05 (Tue) H1";

struct Changed {
    int count = 0;
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    int right = -1, bottom = -1;  // inclusive
    bool allOpaque = true;
    bool allReddish = true;
};

Changed ChangedPixels(const image::Image& picture, uint32_t background) {
    Changed changed;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t pixel = picture.At(x, y);
            if (pixel == background) continue;
            ++changed.count;
            changed.left = std::min(changed.left, x);
            changed.top = std::min(changed.top, y);
            changed.right = std::max(changed.right, x);
            changed.bottom = std::max(changed.bottom, y);
            changed.allOpaque &= (pixel >> 24) == 0xFF;
            const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            changed.allReddish &= red >= green && red >= blue && green == blue;
        }
    }
    return changed;
}

TEST(TextDrawing, MeasuresWithAnyFaceAndStyle) {
    win32::Win32TextDrawing text;
    const image::Image surface(400, 100, kWhite);
    for (const char16_t* face : {u"MS Gothic", u"No Such Face 7", u"", u"DejaVu Sans"}) {
        SCOPED_TRACE(std::string(face, face + std::char_traits<char16_t>::length(face)));
        const TextSize regular = text.Measure(surface, FontSpec{face, 12, false}, kLine);
        const TextSize bold = text.Measure(surface, FontSpec{face, 12, true}, kLine);
        const TextSize larger = text.Measure(surface, FontSpec{face, 24, false}, kLine);
        const TextSize shorter = text.Measure(surface, FontSpec{face, 12, false}, u"2024");
        EXPECT_GT(regular.width, 50);
        EXPECT_GT(regular.height, 10);
        // A monospaced face (what the test bed maps "MS Gothic" to) keeps its
        // advances in bold; the strokes get heavier instead (drawing test below).
        EXPECT_GE(bold.width, regular.width);
        EXPECT_NEAR(larger.height / regular.height, 2.0, 0.25);
        EXPECT_LT(shorter.width, regular.width);
    }
    EXPECT_EQ(text.Measure(surface, FontSpec{u"Arial", 12, false}, u"").width, 0);
}

TEST(TextDrawing, DrawsInsideTheMeasuredBoxInTheColour) {
    win32::Win32TextDrawing text;
    int regularInk = 0;
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold);
        image::Image picture(300, 60, kWhite);
        const FontSpec font{u"No Such Face 7", 11, bold};
        const TextSize box = text.Measure(picture, font, kLine);
        text.Draw(picture, font, 0xFFFF0000, kLine, 10, 15);
        const Changed changed = ChangedPixels(picture, kWhite);
        EXPECT_GT(changed.count, 100);
        EXPECT_GE(changed.left, 10);
        EXPECT_GE(changed.top, 15);
        EXPECT_LE(changed.right, 10 + std::ceil(box.width));
        EXPECT_LE(changed.bottom, 15 + std::ceil(box.height));
        EXPECT_TRUE(changed.allOpaque);
        EXPECT_TRUE(changed.allReddish);
        if (bold) {
            EXPECT_GT(changed.count, regularInk);
        }
        regularInk = changed.count;
    }
}

TEST(TextDrawing, DrawingIsClippedToThePicture) {
    win32::Win32TextDrawing text;
    const FontSpec font{u"Arial", 14, true};
    struct Case {
        float x, y;
    };
    for (const Case& c : {Case{-30, -8}, Case{250, 50}, Case{500, 500}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        image::Image picture(300, 60, kWhite);
        text.Draw(picture, font, 0xFF000000, kLine, c.x, c.y);
        EXPECT_EQ(picture.Width(), 300);
        const Changed changed = ChangedPixels(picture, kWhite);
        EXPECT_EQ(changed.count > 0, c.x < 300 && c.y < 60);
    }
}

TEST(TextDrawing, RefusesSizesNotAboveZero) {
    win32::Win32TextDrawing text;
    image::Image picture(50, 20, kWhite);
    for (float size : {0.0f, -3.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(text.Measure(picture, FontSpec{u"Arial", size, false}, kLine), ArgumentError);
        EXPECT_THROW(text.Draw(picture, FontSpec{u"Arial", size, false}, 0xFF000000, kLine, 0, 0), ArgumentError);
    }
    EXPECT_EQ(ChangedPixels(picture, kWhite).count, 0);
}

}  // namespace
}  // namespace zerka::e2e
