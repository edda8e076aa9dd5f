#include "core/image/png_deflate.h"

#include "core/image/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace zerka::image::png {
namespace {

// Strips of about this many filtered bytes: small enough for several per
// thread, large enough that priming each with a dictionary costs little.
constexpr size_t kStripBytes = 256 * 1024;
// Deflate's window: what a strip may refer back to.
constexpr size_t kWindowBytes = 32768;
constexpr int kLevel = 6;
// Trial deflates that pick a strip's filter run at this cheap level on a
// sample of its rows.
constexpr int kProbeLevel = 1;
constexpr int32_t kProbeGroups = 4;

struct StripPlan {
    size_t rowBytes = 0;
    int32_t rowsPerStrip = 1;
    int32_t count = 0;
    int32_t height = 0;

    int32_t First(int32_t strip) const { return strip * rowsPerStrip; }
    int32_t Rows(int32_t strip) const { return std::min(rowsPerStrip, height - First(strip)); }
    int32_t StripOf(int32_t row) const { return row / rowsPerStrip; }
};

StripPlan PlanStrips(const Image& picture) {
    StripPlan plan;
    plan.rowBytes = static_cast<size_t>(picture.Width()) * 4 + 1;
    plan.rowsPerStrip = static_cast<int32_t>(std::max<size_t>(1, kStripBytes / plan.rowBytes));
    plan.height = picture.Height();
    plan.count = static_cast<int32_t>((int64_t{plan.height} + plan.rowsPerStrip - 1) / plan.rowsPerStrip);
    return plan;
}

// A raw deflate stream (no zlib wrapper: the header and checksum are written
// once for the whole picture), reused from strip to strip.
class RawDeflater {
public:
    explicit RawDeflater(int level) : level_(level) {
        if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    ~RawDeflater() { deflateEnd(&stream_); }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Deflates `data` after `dictionary` into `out` (replacing its content);
    // ends on a sync flush, or finishes the stream when `last`.
    void Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                 std::vector<uint8_t>& out) {
        deflateReset(&stream_);
        if (level_ == kLevel) deflateTune(&stream_, 8, 32, 258, 128);
        if (!dictionary.empty()) {
            deflateSetDictionary(&stream_, dictionary.data(), static_cast<uInt>(dictionary.size()));
        }
        out.resize(deflateBound(&stream_, static_cast<uLong>(size)) + 16);
        stream_.avail_in = 0;
        size_t written = 0;
        size_t remaining = size;
        for (;;) {
            // avail_in is 32 bits wide: very long rows go in piece by piece.
            if (stream_.avail_in == 0 && remaining > 0) {
                const size_t piece = std::min<size_t>(remaining, size_t{1} << 30);
                stream_.next_in = const_cast<Bytef*>(data + (size - remaining));
                stream_.avail_in = static_cast<uInt>(piece);
                remaining -= piece;
            }
            if (written == out.size()) out.resize(out.size() * 2);
            stream_.next_out = out.data() + written;
            stream_.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, size_t{1} << 30));
            const int flush = remaining > 0 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            const int status = deflate(&stream_, flush);
            written = static_cast<size_t>(stream_.next_out - out.data());
            if (status == Z_STREAM_END) break;
            if (status != Z_OK && status != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
            if (flush == Z_SYNC_FLUSH && stream_.avail_in == 0 && stream_.avail_out != 0) break;
        }
        out.resize(written);
    }

private:
    z_stream stream_{};
    int level_;
};

struct StripResult {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t size = 0;
};

// What the workers share: the next strip to take, each strip's filter once
// chosen (the next strip's dictionary needs it), and the first failure.
class StripWork {
public:
    StripWork(const Image& picture, const StripPlan& plan)
        : picture_(picture), plan_(plan), filters_(plan.count, kUnknown), results_(plan.count) {}

    // One worker: takes strips until none is left or one has failed.
    void Run();
    void RethrowFailure() {
        if (failure_) std::rethrow_exception(failure_);
    }
    std::vector<StripResult>& Results() { return results_; }

private:
    static constexpr int kUnknown = -1;

    void EncodeStrip(int32_t strip, RowFilterer& filterer, RawDeflater& deflater, RawDeflater& probe,
                     std::vector<uint8_t>& rows, std::vector<uint8_t>& dictionary, std::vector<uint8_t>& scratch);
    StripFilter ChooseFilter(int32_t strip, RowFilterer& filterer, RawDeflater& probe, std::vector<uint8_t>& rows,
                             std::vector<uint8_t>& scratch);
    void Publish(int32_t strip, StripFilter filter);
    StripFilter WaitForFilter(int32_t strip);
    void Fail(std::exception_ptr failure);

    const Image& picture_;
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
        RowFilterer filterer(picture_);
        RawDeflater deflater(kLevel);
        RawDeflater probe(kProbeLevel);
        std::vector<uint8_t> rows, dictionary, scratch;
        for (;;) {
            const int32_t strip = next_.fetch_add(1);
            if (strip >= plan_.count) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (failed_) return;
            }
            EncodeStrip(strip, filterer, deflater, probe, rows, dictionary, scratch);
        }
    } catch (...) {
        Fail(std::current_exception());
    }
}

void StripWork::EncodeStrip(int32_t strip, RowFilterer& filterer, RawDeflater& deflater, RawDeflater& probe,
                            std::vector<uint8_t>& rows, std::vector<uint8_t>& dictionary,
                            std::vector<uint8_t>& scratch) {
    const StripFilter filter = ChooseFilter(strip, filterer, probe, rows, scratch);
    Publish(strip, filter);

    // The decoder sees the filtered bytes before this strip as its window.
    const int32_t first = plan_.First(strip);
    const size_t windowBytes = std::min(kWindowBytes, static_cast<size_t>(first) * plan_.rowBytes);
    dictionary.clear();
    if (windowBytes > 0) {
        const int32_t windowRows = static_cast<int32_t>((windowBytes + plan_.rowBytes - 1) / plan_.rowBytes);
        std::vector<uint8_t>& windowRowsBytes = scratch;
        windowRowsBytes.resize(static_cast<size_t>(windowRows) * plan_.rowBytes);
        for (int32_t y = first - windowRows; y < first;) {
            const int32_t owner = plan_.StripOf(y);
            const int32_t count = std::min(first, plan_.First(owner) + plan_.Rows(owner)) - y;
            filterer.FilterRows(y, count, WaitForFilter(owner),
                                windowRowsBytes.data() + static_cast<size_t>(y - (first - windowRows)) * plan_.rowBytes);
            y += count;
        }
        dictionary.assign(windowRowsBytes.end() - static_cast<ptrdiff_t>(windowBytes), windowRowsBytes.end());
    }

    const int32_t count = plan_.Rows(strip);
    const size_t size = static_cast<size_t>(count) * plan_.rowBytes;
    rows.resize(size);
    filterer.FilterRows(first, count, filter, rows.data());

    StripResult& result = results_[strip];
    result.size = size;
    result.adler = adler32_z(adler32(0, nullptr, 0), rows.data(), size);
    deflater.Deflate(dictionary, rows.data(), size, strip == plan_.count - 1, scratch);
    result.deflated.assign(scratch.begin(), scratch.end());
}

// Deflates a sample of the strip's rows both ways at a cheap level and keeps
// the filter that came out smaller: unfiltered rows win on flat charts with
// repeated shapes, filtered ones on gradients and smooth curves.
StripFilter StripWork::ChooseFilter(int32_t strip, RowFilterer& filterer, RawDeflater& probe,
                                    std::vector<uint8_t>& rows, std::vector<uint8_t>& scratch) {
    const int32_t first = plan_.First(strip);
    const int32_t count = plan_.Rows(strip);
    const int32_t groupRows = std::max<int32_t>(1, (count + 4 * kProbeGroups - 1) / (4 * kProbeGroups));
    const int32_t groups = std::min<int32_t>(kProbeGroups, (count + groupRows - 1) / groupRows);
    const int32_t spacing = count / groups;

    static const std::vector<uint8_t> kNoDictionary;
    size_t sizes[2] = {0, 0};
    const StripFilter candidates[2] = {StripFilter::None, StripFilter::Adaptive};
    for (int c = 0; c < 2; ++c) {
        rows.resize(static_cast<size_t>(groups) * groupRows * plan_.rowBytes);
        size_t sampled = 0;
        for (int32_t g = 0; g < groups; ++g) {
            const int32_t y = first + g * spacing;
            const int32_t n = std::min(groupRows, first + count - y);
            filterer.FilterRows(y, n, candidates[c], rows.data() + sampled);
            sampled += static_cast<size_t>(n) * plan_.rowBytes;
        }
        probe.Deflate(kNoDictionary, rows.data(), sampled, true, scratch);
        sizes[c] = scratch.size();
    }
    return sizes[1] < sizes[0] ? StripFilter::Adaptive : StripFilter::None;
}

void StripWork::Publish(int32_t strip, StripFilter filter) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        filters_[strip] = static_cast<int>(filter);
    }
    filterChosen_.notify_all();
}

// Strips are taken in order and each publishes its filter before waiting for
// any other, so the strip waited for is always making progress.
StripFilter StripWork::WaitForFilter(int32_t strip) {
    std::unique_lock<std::mutex> lock(mutex_);
    filterChosen_.wait(lock, [&] { return failed_ || filters_[strip] != kUnknown; });
    if (failed_) throw std::runtime_error("another strip failed");
    return static_cast<StripFilter>(filters_[strip]);
}

void StripWork::Fail(std::exception_ptr failure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failed_) failure_ = failure;
        failed_ = true;
    }
    filterChosen_.notify_all();
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

int32_t StripCount(const Image& picture) {
    return PlanStrips(picture).count;
}

std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, int threads) {
    const StripPlan plan = PlanStrips(picture);
    StripWork work(picture, plan);

    const int helpers = std::max(0, std::min(threads, plan.count) - 1);
    std::vector<std::thread> started;
    started.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
        try {
            started.emplace_back([&work] { work.Run(); });
        } catch (const std::system_error&) {
            break;  // fewer threads than hoped for: the ones running share the strips
        }
    }
    work.Run();
    for (std::thread& thread : started) thread.join();
    work.RethrowFailure();

    std::vector<StripResult>& results = work.Results();
    std::vector<std::vector<uint8_t>> pieces;
    pieces.reserve(results.size() + 2);
    // CMF: deflate with a 32 KB window; FLG: default level, no dictionary,
    // check bits making the pair a multiple of 31.
    pieces.push_back({0x78, 0x9C});
    uLong adler = adler32(0, nullptr, 0);
    for (StripResult& result : results) {
        adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.size));
        pieces.push_back(std::move(result.deflated));
    }
    std::vector<uint8_t> checksum;
    AppendBigEndian(checksum, static_cast<uint32_t>(adler));
    pieces.push_back(std::move(checksum));
    return pieces;
}

}  // namespace zerka::image::png
