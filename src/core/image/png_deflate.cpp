#include "core/image/png_deflate.h"

#include "core/concurrency/run_on_workers.h"
#include "core/image/png_strips.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace zerka::image::png {
namespace {

// Workers' buffers kept from picture to picture, a few pictures' worth of
// workers at most. Under Wine the heap hands freed blocks back to the system,
// and fresh pages cost each worker a fault a page, all of them in the same
// few locks: with buffers of their own the workers spent a third of a
// chart's time getting memory.
class BufferShelf {
public:
    StripEncoder::Buffers Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.empty()) return {};
        StripEncoder::Buffers buffers = std::move(kept_.back());
        kept_.pop_back();
        return buffers;
    }
    void Put(StripEncoder::Buffers buffers) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.size() < kMostKept) kept_.push_back(std::move(buffers));
    }

private:
    static constexpr size_t kMostKept = 8;
    std::mutex mutex_;
    std::vector<StripEncoder::Buffers> kept_;
};

// Made when the module loads, not under a guard on first use (see png_strips.cpp).
BufferShelf shelf;

// One pass over the strips, spread over the workers, which take the strips
// in turn: each worker chooses its strip's filter, publishes it, and deflates
// the strip, its dictionary filtered as the strips before it are. Those were
// taken earlier, and their workers publish their filters first thing, so a
// wait for one lasts at most one filter choice.
class StripWork {
public:
    StripWork(const Image& picture, const PixelFormat& format, const StripPlan& plan)
        : picture_(picture),
          format_(format),
          plan_(plan),
          filters_(static_cast<size_t>(plan.count)),
          results_(static_cast<size_t>(plan.count)) {}

    void Run(concurrency::Workers& workers, int threads) {
        std::atomic<int32_t> next{0};
        const FilterOf filterOf = [this](int32_t strip) { return PublishedFilter(strip); };
        concurrency::RunOnWorkers(workers, threads, [&] {
            try {
                StripEncoder encoder(picture_, format_, plan_, shelf.Take());
                for (int32_t strip; !failed_ && (strip = next.fetch_add(1)) < plan_.count;) {
                    const StripFilter filter = encoder.ChooseFilter(strip);
                    filters_[static_cast<size_t>(strip)].store(Published(filter), std::memory_order_release);
                    results_[static_cast<size_t>(strip)] = encoder.Encode(strip, filter, filterOf);
                }
                shelf.Put(encoder.Release());
            } catch (...) {
                failed_ = true;
                throw;
            }
        });
    }

    std::vector<StripResult>& Results() { return results_; }

private:
    static constexpr int kNotYetChosen = 0;
    static int Published(StripFilter filter) { return static_cast<int>(filter) + 1; }

    // Once a worker has failed the picture raises and nothing of it is used,
    // so a filter that will never come is not waited for.
    StripFilter PublishedFilter(int32_t strip) const {
        const std::atomic<int>& published = filters_[static_cast<size_t>(strip)];
        for (;;) {
            const int filter = published.load(std::memory_order_acquire);
            if (filter != kNotYetChosen) return static_cast<StripFilter>(filter - 1);
            if (failed_) return StripFilter::None;
            std::this_thread::yield();
        }
    }

    const Image& picture_;
    const PixelFormat& format_;
    const StripPlan plan_;
    std::vector<std::atomic<int>> filters_;  // kNotYetChosen or Published(filter)
    std::vector<StripResult> results_;
    std::atomic<bool> failed_{false};
};

}  // namespace

std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, const PixelFormat& format,
                                              concurrency::Workers& workers, int threads) {
    const StripPlan plan = PlanStrips(picture, format);
    StripWork work(picture, format, plan);
    const int used = std::max(1, std::min(threads, plan.count));
    work.Run(workers, used);

    std::vector<StripResult>& results = work.Results();
    std::vector<std::vector<uint8_t>> pieces;
    pieces.reserve(results.size() + 2);
    // CMF: deflate with a 32 KB window; FLG: default level, no preset
    // dictionary, check bits making the pair a multiple of 31.
    pieces.push_back({0x78, 0x9C});
    uLong adler = adler32(0, nullptr, 0);
    for (StripResult& result : results) {
        adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.size));
        pieces.push_back(std::move(result.deflated));
    }
    pieces.push_back({static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                      static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)});
    return pieces;
}

}  // namespace zerka::image::png
