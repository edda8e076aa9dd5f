#include "core/image/png_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using zerka::image::Image;
using zerka::image::png::RowFilterer;
using zerka::image::png::StripFilter;

namespace {

// The filters as the PNG format defines them, byte by byte, on RGBA rows.
std::vector<uint8_t> Filtered(int type, const std::vector<uint8_t>& row, const std::vector<uint8_t>& above) {
    std::vector<uint8_t> out(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = above[i];
        const int c = i >= 4 ? above[i - 4] : 0;
        int predicted = 0;
        switch (type) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
        }
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

std::vector<uint8_t> Rgba(const Image& picture, int32_t y) {
    std::vector<uint8_t> row;
    if (y < 0) return std::vector<uint8_t>(static_cast<size_t>(picture.Width()) * 4, 0);
    for (int32_t x = 0; x < picture.Width(); ++x) {
        const uint32_t p = picture.At(x, y);
        row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    }
    return row;
}

// The filter whose bytes lie nearest to zero, the lower type on a tie.
std::vector<uint8_t> AdaptiveRow(const Image& picture, int32_t y) {
    const std::vector<uint8_t> row = Rgba(picture, y), above = Rgba(picture, y - 1);
    std::vector<uint8_t> best;
    uint64_t bestSum = UINT64_MAX;
    for (int type = 0; type < 5; ++type) {
        std::vector<uint8_t> bytes = Filtered(type, row, above);
        uint64_t sum = 0;
        for (uint8_t b : bytes) sum += b < 128 ? b : 256 - b;
        if (sum < bestSum) {
            bestSum = sum;
            best = bytes;
            best.insert(best.begin(), static_cast<uint8_t>(type));
        }
    }
    return best;
}

Image Picture(int32_t width, int32_t height, uint32_t (*pixel)(int32_t, int32_t)) {
    Image picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) picture.At(x, y) = pixel(x, y);
    }
    return picture;
}

std::vector<uint8_t> FilterAll(const Image& picture, StripFilter filter) {
    RowFilterer filterer(picture);
    std::vector<uint8_t> out(filterer.RowBytes() * static_cast<size_t>(picture.Height()));
    filterer.FilterRows(0, picture.Height(), filter, out.data());
    return out;
}

}  // namespace

TEST(PngRows, ConvertsArgbToRgbaBytes) {
    const uint32_t argb[] = {0x11223344u, 0xFF000080u};
    uint8_t rgba[8];
    zerka::image::png::ConvertRow(argb, 2, rgba);
    const uint8_t expected[] = {0x22, 0x33, 0x44, 0x11, 0x00, 0x00, 0x80, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), std::vector<uint8_t>(expected, expected + 8));
}

TEST(PngRows, EveryFilterIsChosenWhereItFitsAndWrittenExactly) {
    const struct {
        const char* name;
        uint32_t (*pixel)(int32_t, int32_t);
    } cases[] = {
        {"flat", [](int32_t, int32_t) { return 0u; }},
        {"ramps jumping from row to row", [](int32_t x, int32_t y) { return uint32_t(3 * x + y % 2 * 100) * 0x010101u; }},
        {"repeated noisy row", [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(x * 7919 % 65521) * 0x0101u; }},
        {"noisy slope", [](int32_t x, int32_t y) {
             return 0xFF000000u | uint32_t(128 + 2 * x - 8 * y + (x * 31 + y * 17) % 7) * 0x010101u;
         }},
        {"smooth diagonal", [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t((x * x + y * y) / 9 % 256); }},
    };
    bool chosen[5] = {};
    // 37 pixels: the 16-byte steps and a tail of 12 bytes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image picture = Picture(37, 6, c.pixel);
        const std::vector<uint8_t> out = FilterAll(picture, StripFilter::Adaptive);
        const size_t rowBytes = 37 * 4 + 1;
        for (int32_t y = 0; y < picture.Height(); ++y) {
            const auto at = static_cast<ptrdiff_t>(y * rowBytes);
            ASSERT_EQ(std::vector<uint8_t>(out.begin() + at, out.begin() + at + rowBytes), AdaptiveRow(picture, y))
                << "row " << y;
            chosen[out[at]] = true;
        }
    }
    for (int type = 0; type < 5; ++type) EXPECT_TRUE(chosen[type]) << "filter type " << type << " never chosen";
}

TEST(PngRows, FiltersNoiseExactlyAsTheFormatDefines) {
    for (int32_t width : {1, 3, 4, 5, 16, 333}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Image picture(width, 40);
        std::mt19937 random(static_cast<unsigned>(width));
        // few distinct values, so neighbours tie often and every Paeth branch runs
        for (size_t i = 0; i < picture.PixelCount(); ++i) picture.Data()[i] = random() & 0x03030303u;
        const std::vector<uint8_t> adaptive = FilterAll(picture, StripFilter::Adaptive);
        const std::vector<uint8_t> none = FilterAll(picture, StripFilter::None);
        const size_t rowBytes = static_cast<size_t>(width) * 4 + 1;
        for (int32_t y = 0; y < picture.Height(); ++y) {
            const auto at = static_cast<ptrdiff_t>(y * rowBytes);
            ASSERT_EQ(std::vector<uint8_t>(adaptive.begin() + at, adaptive.begin() + at + rowBytes), AdaptiveRow(picture, y))
                << "row " << y;
            std::vector<uint8_t> plain = Rgba(picture, y);
            plain.insert(plain.begin(), 0);
            ASSERT_EQ(std::vector<uint8_t>(none.begin() + at, none.begin() + at + rowBytes), plain) << "row " << y;
        }
    }
}
