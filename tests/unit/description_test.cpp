#include "capture/description.h"
#include "core/error.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;

namespace {

constexpr uint32_t kBackground = 0xFF101010;
constexpr uint32_t kChartLine = 0xFF00C000;
constexpr uint32_t kTextColour = 0xFFFFFF00;

DescriptionStyle Style(float size = 12) {
    return DescriptionStyle{platform::FontSpec{u"MS Gothic", size, true}, kTextColour, kBackground};
}

// Where the fake drawer was asked to put the text ("x, y"), or "" if nowhere.
std::string DrawnAt(const CallLog& log) {
    const std::vector<std::string> draws = log.Matching({"Text.Draw"});
    if (draws.empty()) return "";
    const std::string& call = draws.back();
    const size_t firstComma = call.find(", ");
    return call.substr(firstComma + 2, call.size() - firstComma - 3);
}

}  // namespace

TEST(Description, TakesTheQuieterBandUnderTheText) {
    // A 200 x 120 chart, area from (2, 2) reaching 100 rows down: the upper
    // band is rows 18-43, the lower band rows 59-101; "ab" covers columns 12-31.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> marks;  // pixels that differ from the background
        const char* drawnAt;
    };
    const Case cases[] = {
        {"blank chart: tie, top placement", {}, "12, 17"},
        {"upper band busier: box ends at the area's bottom", {{12, 18}, {31, 43}}, "12, 82"},
        {"lower band busier", {{12, 18}, {20, 59}, {20, 101}}, "12, 17"},
        {"equal counts", {{15, 30}, {15, 70}}, "12, 17"},
        {"marks beside the text's extent do not count", {{11, 20}, {32, 20}}, "12, 17"},
        {"row below the upper band does not count", {{15, 44}}, "12, 17"},
        {"row above the lower band does not count", {{15, 20}, {15, 58}}, "12, 82"},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        image::Image picture(200, 120, kBackground);
        for (const auto& mark : c.marks) picture.At(mark.first, mark.second) = kChartLine;
        DrawChartDescription(platform.text, picture, u"ab", Style(), platform::Rect{2, 2, 200, 102});
        EXPECT_EQ(DrawnAt(platform.log), c.drawnAt) << c.name;
    }
}

TEST(Description, MeasuresAndDrawsWithTheGivenFontAndColour) {
    RecordingPlatform platform;
    image::Image picture(200, 120, kBackground);
    DrawChartDescription(platform.text, picture, u"2024.03.05 H1", Style(36), platform::Rect{2, 2, 200, 102});
    EXPECT_EQ(platform.log.calls, (std::vector<std::string>{"Text.Measure(MS Gothic, 36, bold, 2024.03.05 H1)",
                                                            "Text.Draw(2024.03.05 H1, 12, 17)"}));
    EXPECT_EQ(picture.At(12, 17), kTextColour);
    EXPECT_EQ(picture.At(11, 17), kBackground);
}

TEST(Description, TheAreaIsCutAtThePicturesBottomEdge) {
    // Bottom 500 on a 120-row picture: the area is rows 2-119 (A = 118), so
    // a busy upper band puts the text's box bottom at row 120.
    RecordingPlatform platform;
    image::Image picture(200, 120, kBackground);
    picture.At(15, 20) = kChartLine;
    DrawChartDescription(platform.text, picture, u"ab", Style(), platform::Rect{2, 2, 200, 500});
    EXPECT_EQ(DrawnAt(platform.log), "12, 100");
}

TEST(Description, AnAreaUnderFiftyRowsAlwaysTakesTheTop) {
    RecordingPlatform platform;
    image::Image picture(200, 120, kBackground);
    for (int y = 0; y < 120; ++y) picture.At(15, y) = kChartLine;
    DrawChartDescription(platform.text, picture, u"ab", Style(), platform::Rect{2, 2, 200, 51});
    EXPECT_EQ(DrawnAt(platform.log), "12, 17");
}

TEST(Description, TextOrAreaReachingOutsideThePictureIsClippedNotRefused) {
    struct Case {
        const char* name;
        platform::Rect area;
        float textWidth;
        const char* drawnAt;
    };
    const Case cases[] = {
        {"text wider than the picture", {2, 2, 60, 102}, 1000, "12, 82"},
        {"area starting above the picture", {2, -40, 60, 102}, 20, "12, 82"},
        {"area left of the picture", {-300, 2, 60, 102}, 20, "-290, 17"},
        {"area entirely below the picture", {2, 500, 60, 900}, 20, "12, 515"},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        platform.text.size = [&](const std::u16string&) { return platform::TextSize{c.textWidth, 20}; };
        image::Image picture(60, 120, kBackground);
        // The upper band is busy wherever it lies within the picture.
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 60; ++x) picture.At(x, y) = kChartLine;
        }
        EXPECT_NO_THROW(DrawChartDescription(platform.text, picture, u"ab", Style(), c.area)) << c.name;
        EXPECT_EQ(DrawnAt(platform.log), c.drawnAt) << c.name;
    }
}

TEST(Description, AFontSizeNotAboveZeroIsRefusedBeforeDrawing) {
    for (const float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        RecordingPlatform platform;
        image::Image picture(200, 120, kBackground);
        EXPECT_THROW(DrawChartDescription(platform.text, picture, u"ab", Style(size), platform::Rect{2, 2, 200, 102}),
                     ArgumentError)
            << size;
        EXPECT_TRUE(platform.log.calls.empty()) << size;
    }
}

TEST(Description, MainAreaHeightRule) {
    struct Case {
        double factor;
        int32_t clientHeight;
        int32_t height;
    };
    const Case cases[] = {
        {1, 400, 379},
        {0.5, 123, 52},
        {1.5, 20, -2},  // -2.5 truncated toward zero
        {1, 0, -21},
        {0, 5000, 2},
        {1e300, 100, INT32_MAX},
        {-1e300, 100, INT32_MIN},
        {std::nan(""), 100, INT32_MIN},
        {1, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainAreaHeight(c.factor, c.clientHeight), c.height) << c.factor << " x " << c.clientHeight;
    }
}

TEST(Description, AreaEdgesSaturate) {
    EXPECT_EQ(DescriptionArea(2, 2, 640, 379), (platform::Rect{2, 2, 640, 381}));
    EXPECT_EQ(DescriptionArea(-5000000000, 10, 5000000000, INT32_MAX),
              (platform::Rect{INT32_MIN, 10, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(DescriptionArea(0, -100, 0, INT32_MIN), (platform::Rect{0, -100, 0, INT32_MIN}));
}
