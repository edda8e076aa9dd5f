// Stacking and the grid of five 1920x1080 pictures against a plain memcpy of
// a canvas of the same size, in the same run; each figure is the median of
// several rounds that take turns.

#include "bench_timing.h"
#include "core/image/composition.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using zerka::bench::Median;
using zerka::bench::Milliseconds;
using zerka::image::Image;

namespace {

constexpr int kRounds = 15;

void Compare(const char* name, Image (*compose)(const std::vector<Image>&), const std::vector<Image>& pictures) {
    const Image shape = compose(pictures);
    const size_t bytes = shape.PixelCount() * sizeof(uint32_t);
    // The reference copies a canvas' worth of bytes between two buffers that
    // already exist: the least any composition has to do.
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    std::vector<double> composeTimes, copyTimes, freshCopyTimes;
    size_t checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        composeTimes.push_back(Milliseconds([&] { checksum += compose(pictures).PixelCount(); }));
        copyTimes.push_back(Milliseconds([&] { std::memcpy(to.data(), from.data(), bytes); }));
        freshCopyTimes.push_back(Milliseconds([&] {
            std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
            std::memcpy(fresh.get(), from.data(), bytes);
            checksum += fresh[bytes / 2];
        }));
        checksum += to[round];
    }
    const double composeTime = Median(composeTimes), copyTime = Median(copyTimes);
    const double freshCopyTime = Median(freshCopyTimes);
    std::printf("%s of five 1920x1080 pictures (%dx%d canvas, %.1f MB): %.2f ms; memcpy %.2f ms into a buffer "
                "that exists, %.2f ms into a new one%s\n",
                name, shape.Width(), shape.Height(), bytes / 1048576.0, composeTime, copyTime, freshCopyTime,
                checksum == 0 ? " " : "");
    std::printf("  ratio %.2f (target <= 2) against the memcpy into a new buffer\n", composeTime / freshCopyTime);
    std::printf("  ratio %.2f against the memcpy into a buffer that exists\n", composeTime / copyTime);
}

}  // namespace

int main() {
    std::vector<Image> pictures;
    for (uint32_t i = 0; i < 5; ++i) {
        Image picture(1920, 1080);
        for (size_t p = 0; p < picture.PixelCount(); ++p) picture.Data()[p] = 0xFF000000u | (i * 0x3F1F0Fu + p);
        pictures.push_back(std::move(picture));
    }
    Compare("stack", zerka::image::StackVertically, pictures);
    Compare("grid", zerka::image::ComposeGrid, pictures);
    return 0;
}
