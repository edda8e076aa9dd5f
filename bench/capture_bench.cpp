// "CaptureCharts" of four 1920 x 1080 charts into one file each, over test
// doubles: the PNG encoding is the real one, the screen copy costs what the
// window steps and the copy cost under Wine in proportion to it (there one
// capture takes about 1.8 times one picture's encoding). The reference, in
// the same run: the same captures with every picture encoded after the last
// one, as a run without the background encoder would go.

#include "../tests/unit/recording_platform.h"
#include "capture/capture_charts.h"
#include "capture/window_capture.h"
#include "core/image/png_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace zerka;
using Clock = std::chrono::steady_clock;

constexpr int kCharts = 4;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kCaptureToEncodeUnderWine = 1.8;

// A chart as a terminal paints it: background, grid, candles and a moving
// average.
image::Image DrawChart() {
    image::Image chart(kWidth, kHeight, 0xFFFFFFFF);
    for (int y = 0; y < kHeight; y += 60) {
        for (int x = 0; x < kWidth; x += 2) chart.At(x, y) = 0xFFC0C0C0;
    }
    for (int x = 0; x < kWidth; x += 120) {
        for (int y = 0; y < kHeight; y += 2) chart.At(x, y) = 0xFFC0C0C0;
    }
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int price = kHeight / 2;
    for (int x = 4; x + 6 < kWidth - 80; x += 9) {
        const int open = price;
        price = std::clamp(price + int(next() % 41) - 20, 100, kHeight - 100);
        const int top = std::min(open, price) - int(next() % 15), bottom = std::max(open, price) + int(next() % 15);
        const uint32_t colour = price < open ? 0xFF00A000 : 0xFFD00000;
        for (int y = top; y <= bottom; ++y) chart.At(x + 3, y) = colour;
        for (int y = std::min(open, price); y <= std::max(open, price); ++y) {
            for (int dx = 0; dx < 7; ++dx) chart.At(x + dx, y) = colour;
        }
        chart.At(x, std::clamp(price + 30, 0, kHeight - 1)) = 0xFF0000FF;
    }
    return chart;
}

// Copies the drawn chart and then takes as long as a capture of that size
// takes under Wine relative to the encoding.
class ModelledScreen : public platform::Screen {
public:
    ModelledScreen(const image::Image& chart, Clock::duration captureCost) : chart_(chart), captureCost_(captureCost) {}

    void Copy(image::Image& target, platform::Point, int32_t width, int32_t height) override {
        const Clock::time_point done = Clock::now() + captureCost_;
        if (width == chart_.Width() && height == chart_.Height()) {
            std::memcpy(target.Data(), chart_.Data(), chart_.PixelCount() * sizeof(uint32_t));
        }
        std::this_thread::sleep_until(done);
    }

private:
    const image::Image& chart_;
    Clock::duration captureCost_;
};

struct Bed {
    Bed(const image::Image& chart, Clock::duration captureCost) : screen(chart, captureCost) {
        for (int i = 0; i < kCharts; ++i) platform.AddChart(1, 10 * (i + 1), 10 * (i + 1) + 1, kWidth, kHeight, {0, 0});
    }
    platform::Services Services() {
        platform::Services services = platform.Services();
        return platform::Services{services.windows,   services.pump,    screen,
                                        services.cursor,    services.clock,   services.files,
                                        services.clipboard, services.shell,   services.messageBoxes,
                                        services.text,      services.dialogs, services.regional};
    }
    testing::RecordingPlatform platform;
    ModelledScreen screen;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The fastest of several runs: the machine is shared, and other work only
// ever adds time.
template <typename Run>
double FastestMilliseconds(int repetitions, Run&& run) {
    double fastest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        const Clock::time_point start = Clock::now();
        run();
        fastest = std::min(fastest, Milliseconds(Clock::now() - start));
    }
    return fastest;
}

}  // namespace

int main() {
    const image::Image chart = DrawChart();
    const double encode = FastestMilliseconds(9, [&] { image::EncodePng(chart); });
    const auto captureCost = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(encode * kCaptureToEncodeUnderWine));

    std::string document = "<ChartCaptureSetting SaveFolder='C:\\Bench' ForceRedrawAfterChartSizeChanged='false'>";
    for (int i = 0; i < kCharts; ++i) document += "<Target Window='" + std::to_string(10 * (i + 1) + 1) + "'/>";
    document += "</ChartCaptureSetting>";
    settings::ReportFormat format;
    format.Configure(0, 2, 0, 0, 5, true);

    const double overlapped = FastestMilliseconds(9, [&] {
        Bed bed(chart, captureCost);
        if (!capture::CaptureCharts(bed.Services(), format, text::Utf8ToUtf16(document))) std::abort();
    });
    const double sequential = FastestMilliseconds(9, [&] {
        Bed bed(chart, captureCost);
        platform::Services services = bed.Services();
        std::vector<image::Image> pictures;
        for (int i = 0; i < kCharts; ++i) {
            pictures.push_back(capture::CaptureWindowImage(services, 10 * (i + 1) + 1, true, 0, false));
        }
        for (int i = 0; i < kCharts; ++i) {
            services.files.WriteNewFile(u"C:\\Bench\\" + text::AsciiToUtf16(std::to_string(i)) + u".png",
                                        image::EncodePng(pictures[i]));
        }
    });

    std::printf("one picture's encoding %.1f ms, one modelled capture %.1f ms\n", encode,
                encode * kCaptureToEncodeUnderWine);
    std::printf(
        "CaptureCharts of %d charts, one file each: %.1f ms, capture then encode: %.1f ms: ratio %.2f "
        "(target at most 0.75)\n",
        kCharts, overlapped, sequential, overlapped / sequential);
    return 0;
}
