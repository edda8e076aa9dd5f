#include "core/image/png_strips.h"
#include "raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace zerka::image;
using namespace zerka::image::png;

namespace {

// Noise above a smooth gradient: strips of both filter kinds, several strips.
Image NoiseOverGradient(int32_t width, int32_t height) {
    Image picture(width, height);
    std::mt19937 random(3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t level = static_cast<uint32_t>(x + y) & 0xFF;
            picture.At(x, y) =
                y < height / 2 ? random() | 0xFF000000u : 0xFF000000u | level << 16 | (255 - level) << 8 | level / 2;
        }
    }
    return picture;
}

}  // namespace

// A strip's bytes depend only on the filters, not on which strips the same
// encoder did before: the workers may take strips in any order.
TEST(StripEncoder, StripsEncodedInReverseOrderGiveTheSameBytesAndJoinIntoTheRows) {
    const Image picture = NoiseOverGradient(700, 900);
    const PixelFormat format = PixelFormat::Rgba();
    const StripPlan plan = PlanStrips(picture, format);
    ASSERT_GT(plan.count, 3);

    StripEncoder forward(picture, format, plan);
    std::vector<StripFilter> filters;
    for (int32_t strip = 0; strip < plan.count; ++strip) filters.push_back(forward.ChooseFilter(strip));
    EXPECT_EQ(filters.front(), StripFilter::None) << "noise";
    EXPECT_EQ(filters.back(), StripFilter::Adaptive) << "gradient rows differ by steps that filters flatten";
    const FilterOf filterOf = [&filters](int32_t strip) { return filters[static_cast<size_t>(strip)]; };

    std::vector<StripResult> inOrder;
    for (int32_t strip = 0; strip < plan.count; ++strip)
        inOrder.push_back(forward.Encode(strip, filters[strip], filterOf));
    StripEncoder backward(picture, format, plan);
    for (int32_t strip = plan.count - 1; strip >= 0; --strip) {
        const StripResult result = backward.Encode(strip, filters[strip], filterOf);
        EXPECT_EQ(result.deflated, inOrder[strip].deflated) << "strip " << strip;
        EXPECT_EQ(result.adler, inOrder[strip].adler) << "strip " << strip;
    }

    std::vector<uint8_t> stream;
    for (const StripResult& result : inOrder)
        stream.insert(stream.end(), result.deflated.begin(), result.deflated.end());
    std::vector<uint8_t> rows(plan.rowBytes * static_cast<size_t>(plan.height));
    RowFilterer filterer(picture, format);
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        filterer.FilterRows(plan.First(strip), plan.Rows(strip), filters[strip],
                            rows.data() + static_cast<size_t>(plan.First(strip)) * plan.rowBytes);
    }
    const zerka::test::Inflated inflated = zerka::test::InflateRaw(stream, rows.size());
    EXPECT_EQ(inflated.status, Z_STREAM_END);
    EXPECT_EQ(inflated.bytes, rows);
}

// Buffers kept from another picture's encoding, larger or smaller, still
// holding its bytes, change nothing the strips come out as.
TEST(StripEncoder, BuffersTakenOverFromAnotherPictureGiveTheSameBytes) {
    const Image picture = NoiseOverGradient(500, 700);
    const PixelFormat format = PixelFormat::Rgb();
    const StripPlan plan = PlanStrips(picture, format);
    StripEncoder fresh(picture, format, plan);
    std::vector<StripFilter> filters;
    std::vector<StripResult> expected;
    for (int32_t strip = 0; strip < plan.count; ++strip) filters.push_back(fresh.ChooseFilter(strip));
    const FilterOf filterOf = [&filters](int32_t strip) { return filters[static_cast<size_t>(strip)]; };
    for (int32_t strip = 0; strip < plan.count; ++strip)
        expected.push_back(fresh.Encode(strip, filters[strip], filterOf));

    for (const int32_t width : {1300, 90}) {
        SCOPED_TRACE(width);
        const Image other = NoiseOverGradient(width, 400);
        const PixelFormat otherFormat = PixelFormat::Rgba();
        const StripPlan otherPlan = PlanStrips(other, otherFormat);
        StripEncoder before(other, otherFormat, otherPlan);
        for (int32_t strip = 0; strip < otherPlan.count; ++strip) {
            before.Encode(strip, before.ChooseFilter(strip), [](int32_t) { return StripFilter::None; });
        }
        StripEncoder after(picture, format, plan, before.Release());
        for (int32_t strip = plan.count - 1; strip >= 0; --strip) {
            EXPECT_EQ(after.ChooseFilter(strip), filters[strip]) << "strip " << strip;
            EXPECT_EQ(after.Encode(strip, filters[strip], filterOf).deflated, expected[strip].deflated)
                << "strip " << strip;
        }
    }
}
