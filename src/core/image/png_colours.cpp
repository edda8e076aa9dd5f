#include "core/image/png_colours.h"

#include "core/concurrency/run_on_workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace zerka::image::png {
namespace {

// Bands of about this many pixels: several per thread on a chart.
constexpr size_t kBandPixels = 64 * 1024;
constexpr size_t kTooMany = PixelFormat::kMostColours + 1;

// Distinct colours up to kTooMany; the rest are not kept.
class ColourSet {
public:
    ColourSet() { used_.fill(false); }

    // False once the set holds kTooMany colours; a full set takes no more.
    bool Add(uint32_t colour) {
        if (Full()) return false;
        size_t slot = ColourSlot(colour, kSlots);
        while (used_[slot]) {
            if (keys_[slot] == colour) return true;
            slot = (slot + 1) & (kSlots - 1);
        }
        used_[slot] = true;
        keys_[slot] = colour;
        colours_.push_back(colour);
        return colours_.size() < kTooMany;
    }
    bool Full() const { return colours_.size() >= kTooMany; }
    const std::vector<uint32_t>& Colours() const { return colours_; }

private:
    static constexpr size_t kSlots = 1024;
    std::array<uint32_t, kSlots> keys_{};
    std::array<bool, kSlots> used_{};
    std::vector<uint32_t> colours_;
};

class ColourCount {
public:
    explicit ColourCount(const Image& picture)
        : picture_(picture),
          bandRows_(static_cast<int32_t>(std::max<size_t>(1, kBandPixels / static_cast<size_t>(picture.Width())))),
          bands_(static_cast<int32_t>((int64_t{picture.Height()} + bandRows_ - 1) / bandRows_)) {}

    int32_t Bands() const { return bands_; }

    // One worker: counts bands until none is left or the answer is known.
    void Run() {
        ColourSet mine;
        bool opaque = true;
        for (;;) {
            const int32_t band = next_.fetch_add(1);
            if (band >= bands_ || Settled()) break;
            const int32_t first = band * bandRows_;
            const int32_t last = std::min(picture_.Height(), first + bandRows_);
            const bool counting = !tooMany_;
            for (int32_t y = first; y < last; ++y) opaque = CountRow(picture_.Row(y), counting, mine) && opaque;
            if (mine.Full()) tooMany_ = true;
            if (!opaque) translucent_ = true;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t colour : mine.Colours()) {
            if (!all_.Add(colour)) {
                tooMany_ = true;
                break;
            }
        }
    }

    PixelFormat Result() const {
        if (!tooMany_) return PixelFormat::Palette(all_.Colours());
        return translucent_ ? PixelFormat::Rgba() : PixelFormat::Rgb();
    }

private:
    // Past 256 colours only the alpha still matters, and once a translucent
    // pixel is seen nothing does.
    bool Settled() const { return tooMany_ && translucent_; }

    // Adds the row's colours while the set has room; true when every pixel is opaque.
    bool CountRow(const uint32_t* row, bool counting, ColourSet& set) const {
        const size_t width = static_cast<size_t>(picture_.Width());
        uint32_t alpha = kOpaque;
        size_t x = 0;
        if (counting) {
            // A run's pixels share its colour and alpha.
            for (bool room = true; room && x < width; x = RunEnd(row, x, width)) {
                alpha &= row[x];
                room = set.Add(row[x]);
            }
        }
        // Once the set is full only the alpha is left: a loop of its own,
        // which the compiler vectorises.
        for (; x < width; ++x) alpha &= row[x];
        return (alpha & kOpaque) == kOpaque;
    }

    const Image& picture_;
    const int32_t bandRows_;
    const int32_t bands_;
    std::atomic<int32_t> next_{0};
    std::atomic<bool> tooMany_{false};
    std::atomic<bool> translucent_{false};
    std::mutex mutex_;
    ColourSet all_;
};

}  // namespace

PixelFormat SmallestPixelFormat(const Image& picture, concurrency::Workers& workers, int threads) {
    ColourCount count(picture);
    concurrency::RunOnWorkers(workers, std::min(threads, count.Bands()), [&count] { count.Run(); });
    return count.Result();
}

}  // namespace zerka::image::png
