#include "capture/composing_canvas.h"
#include "core/image/composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using zerka::capture::CanvasLayout;
using zerka::capture::ComposingCanvas;
using zerka::image::Image;

namespace {

struct Size {
    int32_t width;
    int32_t height;
};

uint32_t Marked(size_t picture, int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(picture + 1) << 20 | static_cast<uint32_t>(y & 0x3FF) << 10 |
           static_cast<uint32_t>(x & 0x3FF);
}

// What a capture does with a blank: it writes every pixel.
void Paint(Image& picture, size_t index) {
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < picture.Width(); ++x) picture.At(x, y) = Marked(index, x, y);
    }
}

std::string Describe(CanvasLayout layout, size_t announced, const std::vector<Size>& sizes) {
    std::string text = layout == CanvasLayout::Grid ? "grid, " : "stacked, ";
    text += std::to_string(announced) + " announced:";
    for (const Size& size : sizes) text += " " + std::to_string(size.width) + "x" + std::to_string(size.height);
    return text;
}

bool SamePixels(const Image& a, const Image& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + a.PixelCount(), b.Data());
}

}  // namespace

// Filled chart by chart, the canvas is what joining all pictures at the end
// makes, whether the pictures share one size or not, and however many came.
TEST(ComposingCanvas, MakesWhatJoiningAtTheEndMakes) {
    struct Case {
        size_t announced;
        std::vector<Size> sizes;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{7, 5}}},
        {3, {{7, 5}, {7, 5}, {7, 5}}},  // an empty cell in the grid
        {4, {{7, 5}, {7, 5}, {7, 5}, {7, 5}}},
        {5, {{3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}}},
        {4, {{7, 5}, {6, 5}, {7, 5}, {7, 5}}},  // the second is narrower
        {3, {{7, 5}, {7, 5}, {7, 9}}},          // the last is taller
        {3, {{1, 1}, {7, 5}, {7, 5}}},          // a window that was none first
        {3, {{7, 5}, {7, 5}}},                  // fewer than announced
    };
    for (CanvasLayout layout : {CanvasLayout::Grid, CanvasLayout::Stacked}) {
        for (const Case& c : cases) {
            ComposingCanvas canvas(layout, c.announced);
            std::vector<Image> pictures;
            for (size_t i = 0; i < c.sizes.size(); ++i) {
                Image picture = canvas.Blank(c.sizes[i].width, c.sizes[i].height);
                ASSERT_EQ(picture.Width(), c.sizes[i].width);
                ASSERT_EQ(picture.Height(), c.sizes[i].height);
                Paint(picture, i);
                Image expected(picture.Width(), picture.Height());
                Paint(expected, i);
                pictures.push_back(std::move(expected));
                canvas.Add(std::move(picture));
            }
            const Image joined = layout == CanvasLayout::Grid ? zerka::image::ComposeGrid(pictures)
                                                              : zerka::image::StackVertically(pictures);
            EXPECT_TRUE(SamePixels(canvas.Finish(), joined)) << Describe(layout, c.announced, c.sizes);
        }
    }
}

// The point of filling it chart by chart: the next capture reuses the memory
// of the picture just placed, and a blank of another size is a new picture.
TEST(ComposingCanvas, BlanksReuseThePicturePlacedLast) {
    ComposingCanvas canvas(CanvasLayout::Grid, 3);
    Image first = canvas.Blank(7, 5);
    Paint(first, 0);
    const uint32_t* memory = first.Data();
    canvas.Add(std::move(first));
    Image second = canvas.Blank(7, 5);
    EXPECT_EQ(second.Data(), memory);
    Paint(second, 1);
    canvas.Add(std::move(second));
    const Image other = canvas.Blank(6, 5);
    EXPECT_EQ(other.Width(), 6);
    EXPECT_EQ(other.At(0, 0), 0u) << "a new picture starts transparent";
}
