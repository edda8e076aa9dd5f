#include "core/image/png_deflate.h"

#include "core/concurrency/run_on_workers.h"
#include "core/image/png_strips.h"
#include "core/image/raw_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace zerka::image::png {
namespace {

// What the workers share: the next strip to take, each strip's filter once
// chosen (the next strip's dictionary needs it), and the first failure.
class StripWork {
public:
    StripWork(const Image& picture, const PixelFormat& format, const StripPlan& plan)
        : picture_(picture), format_(format), plan_(plan), filters_(static_cast<size_t>(plan.count), kUnknown),
          results_(static_cast<size_t>(plan.count)) {}

    // One worker: takes strips until none is left or one has failed. Raises
    // nothing: the first failure waits for RethrowFailure.
    void Run();
    void RethrowFailure() {
        if (failure_) std::rethrow_exception(failure_);
    }
    std::vector<StripResult>& Results() { return results_; }

private:
    static constexpr int kUnknown = -1;

    void Publish(int32_t strip, StripFilter filter);
    StripFilter WaitForFilter(int32_t strip);
    bool Failed();
    void Fail(std::exception_ptr failure);

    const Image& picture_;
    const PixelFormat& format_;
    const StripPlan plan_;
    std::atomic<int32_t> next_{0};
    std::mutex mutex_;
    std::condition_variable filterChosen_;
    std::vector<int> filters_;
    bool failed_ = false;
    std::exception_ptr failure_;
    std::vector<StripResult> results_;
};

void StripWork::Run() {
    try {
        StripEncoder encoder(picture_, format_, plan_);
        const FilterOf filterOf = [this](int32_t strip) { return WaitForFilter(strip); };
        for (;;) {
            const int32_t strip = next_.fetch_add(1);
            if (strip >= plan_.count || Failed()) return;
            const StripFilter filter = encoder.ChooseFilter(strip);
            Publish(strip, filter);
            results_[static_cast<size_t>(strip)] = encoder.Encode(strip, filter, filterOf);
        }
    } catch (...) {
        Fail(std::current_exception());
    }
}

void StripWork::Publish(int32_t strip, StripFilter filter) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        filters_[static_cast<size_t>(strip)] = static_cast<int>(filter);
    }
    filterChosen_.notify_all();
}

// Strips are taken in order and each publishes its filter before waiting for
// any other, so the strip waited for is always making progress.
StripFilter StripWork::WaitForFilter(int32_t strip) {
    std::unique_lock<std::mutex> lock(mutex_);
    filterChosen_.wait(lock, [&] { return failed_ || filters_[static_cast<size_t>(strip)] != kUnknown; });
    if (failed_) throw std::runtime_error("another strip failed");
    return static_cast<StripFilter>(filters_[static_cast<size_t>(strip)]);
}

bool StripWork::Failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void StripWork::Fail(std::exception_ptr failure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failed_) failure_ = failure;
        failed_ = true;
    }
    filterChosen_.notify_all();
}

// On one thread, strips buy nothing: one zlib stream of unfiltered rows at
// level 6 with zlib's own tuning, as GDI+ writes them, is as small as GDI+'s
// and spends no time on dictionaries or trial deflates.
std::vector<uint8_t> DeflateUnfilteredOnOneThread(const Image& picture, const PixelFormat& format) {
    const StripPlan plan = PlanStrips(picture, format);
    RowFilterer filterer(picture, format);
    RawDeflater deflater(DeflateWrapper::Zlib);
    static const std::vector<uint8_t> kNoDictionary;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> out;
    deflater.Begin(kNoDictionary, static_cast<size_t>(plan.height) * plan.rowBytes, kLevelSixEffort, out);
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        const int32_t count = plan.Rows(strip);
        rows.resize(static_cast<size_t>(count) * plan.rowBytes);
        filterer.FilterRows(plan.First(strip), count, StripFilter::None, rows.data());
        deflater.Add(rows.data(), rows.size(), out);
    }
    deflater.End(true, out);
    return out;
}

}  // namespace

std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, const PixelFormat& format,
                                              concurrency::Workers& workers, int threads) {
    if (threads <= 1) {
        std::vector<std::vector<uint8_t>> pieces;
        pieces.push_back(DeflateUnfilteredOnOneThread(picture, format));
        return pieces;
    }
    const StripPlan plan = PlanStrips(picture, format);
    StripWork work(picture, format, plan);
    concurrency::RunOnWorkers(workers, std::min(threads, plan.count), [&work] { work.Run(); });
    work.RethrowFailure();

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
