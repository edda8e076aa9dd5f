#include "core/error.h"
#include "core/image/composition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using zerka::image::Blit;
using zerka::image::ComposeGrid;
using zerka::image::GridColumns;
using zerka::image::Image;
using zerka::image::StackVertically;

namespace {

struct Size {
    int32_t width;
    int32_t height;
};

struct Placement {
    int32_t x;
    int32_t y;
};

// Every pixel tells which picture it came from and where in it, so a row or
// column out of place shows.
uint32_t Marked(size_t picture, int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(picture + 1) << 20 | static_cast<uint32_t>(y & 0x3FF) << 10 |
           static_cast<uint32_t>(x & 0x3FF);
}

std::vector<Image> MarkedPictures(const std::vector<Size>& sizes) {
    std::vector<Image> pictures;
    for (size_t i = 0; i < sizes.size(); ++i) {
        Image picture(sizes[i].width, sizes[i].height);
        for (int32_t y = 0; y < picture.Height(); ++y) {
            for (int32_t x = 0; x < picture.Width(); ++x) picture.At(x, y) = Marked(i, x, y);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::string Describe(const std::vector<Size>& sizes) {
    std::string text;
    for (const Size& size : sizes) text += std::to_string(size.width) + "x" + std::to_string(size.height) + " ";
    return text.empty() ? "no pictures" : text;
}

// The canvas holds each picture at its place and transparent black elsewhere.
void ExpectComposed(const Image& canvas, const std::vector<Size>& sizes, const std::vector<Placement>& places) {
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            uint32_t expected = 0;
            for (size_t i = 0; i < sizes.size(); ++i) {
                const int32_t px = x - places[i].x;
                const int32_t py = y - places[i].y;
                if (px >= 0 && py >= 0 && px < sizes[i].width && py < sizes[i].height) expected = Marked(i, px, py);
            }
            ASSERT_EQ(canvas.At(x, y), expected) << "at " << x << "," << y;
        }
    }
}

struct CompositionCase {
    std::vector<Size> sizes;
    Size canvas;  // 0 x 0: nothing to deliver
    std::vector<Placement> places;
};

}  // namespace

TEST(Composition, GridColumnsFollowThePictureCount) {
    const std::pair<size_t, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {9, 3}, {40, 3}};
    for (const auto& [count, columns] : cases) EXPECT_EQ(GridColumns(count), columns) << count << " pictures";
}

TEST(Composition, StacksTopToBottom) {
    const CompositionCase cases[] = {
        {{}, {0, 0}, {}},
        {{{0, 5}, {0, 7}}, {0, 0}, {}},
        {{{4, 0}, {6, 0}}, {0, 0}, {}},
        {{{5, 3}}, {5, 3}, {{0, 0}}},
        // narrower pictures leave a transparent strip at their right
        {{{3, 2}, {7, 4}, {1, 1}}, {7, 7}, {{0, 0}, {0, 2}, {0, 6}}},
        // a picture without pixels takes no room
        {{{4, 2}, {0, 9}, {4, 3}}, {4, 14}, {{0, 0}, {0, 2}, {0, 11}}},
        {{{4, 2}, {6, 0}, {4, 3}}, {6, 5}, {{0, 0}, {0, 2}, {0, 2}}},
    };
    for (const CompositionCase& c : cases) {
        SCOPED_TRACE(Describe(c.sizes));
        const Image canvas = StackVertically(MarkedPictures(c.sizes));
        ASSERT_EQ(canvas.Width(), c.canvas.width);
        ASSERT_EQ(canvas.Height(), c.canvas.height);
        EXPECT_EQ(canvas.Empty(), c.canvas.width == 0);
        ExpectComposed(canvas, c.sizes, c.places);
    }
}

TEST(Composition, FillsGridRowsLeftToRight) {
    const CompositionCase cases[] = {
        {{}, {0, 0}, {}},
        {{{0, 0}}, {0, 0}, {}},
        {{{0, 4}, {0, 6}, {0, 2}}, {0, 0}, {}},
        {{{6, 4}}, {6, 4}, {{0, 0}}},
        // three pictures: two columns, the second row holds one picture
        {{{8, 6}, {8, 6}, {8, 6}}, {16, 12}, {{0, 0}, {8, 0}, {0, 6}}},
        {{{8, 6}, {8, 6}, {8, 6}, {8, 6}}, {16, 12}, {{0, 0}, {8, 0}, {0, 6}, {8, 6}}},
        // five: three columns, the right third of the second row stays empty
        {{{8, 6}, {8, 6}, {8, 6}, {8, 6}, {8, 6}}, {24, 12}, {{0, 0}, {8, 0}, {16, 0}, {0, 6}, {8, 6}}},
        // different sizes: rows as tall as their tallest, pictures top-aligned
        {{{5, 3}, {2, 7}, {9, 1}, {4, 4}}, {13, 11}, {{0, 0}, {5, 0}, {0, 7}, {9, 7}}},
        // the widest row sets the canvas width
        {{{1, 1}, {1, 1}, {10, 2}}, {10, 3}, {{0, 0}, {1, 0}, {0, 1}}},
        // a shorter last row with no width or no height does not count
        {{{4, 4}, {4, 4}, {0, 9}}, {8, 4}, {{0, 0}, {4, 0}, {0, 4}}},
        {{{4, 4}, {4, 4}, {20, 0}}, {8, 4}, {{0, 0}, {4, 0}, {0, 4}}},
        // a full last row counts even with no width
        {{{4, 4}, {4, 4}, {0, 5}, {0, 5}}, {8, 9}, {{0, 0}, {4, 0}, {0, 4}, {0, 4}}},
        // a first row of nothing still takes no room
        {{{0, 0}, {0, 0}, {3, 3}}, {3, 3}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const CompositionCase& c : cases) {
        SCOPED_TRACE(Describe(c.sizes));
        const Image canvas = ComposeGrid(MarkedPictures(c.sizes));
        ASSERT_EQ(canvas.Width(), c.canvas.width);
        ASSERT_EQ(canvas.Height(), c.canvas.height);
        EXPECT_EQ(canvas.Empty(), c.canvas.width == 0);
        ExpectComposed(canvas, c.sizes, c.places);
    }
}

TEST(Composition, BlitClipsToTheTarget) {
    const struct {
        Placement at;
        Size source;
    } cases[] = {
        {{0, 0}, {3, 3}},   {{2, 1}, {3, 3}},   {{-2, -1}, {4, 3}},   {{5, 4}, {3, 3}},
        {{-3, 0}, {3, 3}},  {{0, -3}, {3, 3}},  {{-1, -1}, {10, 10}}, {{6, 5}, {1, 1}},
        {{INT32_MAX, 0}, {3, 3}}, {{INT32_MIN, INT32_MIN}, {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        Image target(7, 6, 0x12345678u);
        const Image source = MarkedPictures({c.source})[0];
        Blit(target, source, c.at.x, c.at.y);
        for (int32_t y = 0; y < target.Height(); ++y) {
            for (int32_t x = 0; x < target.Width(); ++x) {
                const int64_t sx = int64_t{x} - c.at.x;
                const int64_t sy = int64_t{y} - c.at.y;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.source.width && sy < c.source.height;
                const uint32_t expected =
                    inside ? Marked(0, static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : 0x12345678u;
                ASSERT_EQ(target.At(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(Composition, RefusesACanvasWiderThanAnImageCanHold) {
    // Three zero-height pictures cost no memory, but their widths add up in a
    // row past what 32 bits hold; one tall picture gives the row its height.
    std::vector<Image> pictures;
    pictures.emplace_back(INT32_MAX, 0);
    pictures.emplace_back(INT32_MAX, 0);
    pictures.emplace_back(1, 1);
    EXPECT_THROW(ComposeGrid(pictures), zerka::ArgumentError);
}
