#include "core/image/png_deflate.h"

#include "core/error.h"
#include "core/image/png_rows.h"
#include "core/image/raw_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace zerka::image::png {
namespace {

// Strips of about this many filtered bytes: small enough for several per
// thread, large enough that priming each with a dictionary costs little.
constexpr size_t kStripBytes = 256 * 1024;
// Deflate's window: what a strip may refer back to.
constexpr size_t kWindowBytes = 32768;
// How many filtered bytes of a strip are made at a time.
constexpr size_t kPieceBytes = 32768;

// Unfiltered chart rows find their matches a row or more back, behind many
// nearer candidates: a longer chain pays off there.
constexpr DeflateEffort kUnfilteredEffort{8, 32, 258, 256};
constexpr DeflateEffort kFilteredEffort{8, 32, 258, 128};

const DeflateEffort& EffortFor(StripFilter filter) {
    return filter == StripFilter::None ? kUnfilteredEffort : kFilteredEffort;
}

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

struct StripResult {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t size = 0;
};

// One worker's buffers, kept from strip to strip.
struct Workspace {
    explicit Workspace(const Image& picture) : filterer(picture) {}

    RowFilterer filterer;
    RawDeflater deflater;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> dictionary;
    std::vector<uint8_t> scratch;
};

// What the workers share: the next strip to take, each strip's filter once
// chosen (the next strip's dictionary needs it), and the first failure.
class StripWork {
public:
    StripWork(const Image& picture, const StripPlan& plan)
        : picture_(picture), plan_(plan), filters_(static_cast<size_t>(plan.count), kUnknown),
          results_(static_cast<size_t>(plan.count)) {}

    // One worker: takes strips until none is left or one has failed.
    void Run();
    void RethrowFailure() {
        if (failure_) std::rethrow_exception(failure_);
    }
    std::vector<StripResult>& Results() { return results_; }

private:
    static constexpr int kUnknown = -1;

    void EncodeStrip(int32_t strip, Workspace& work);
    StripFilter ChooseFilter(int32_t strip, Workspace& work);
    void FillDictionary(int32_t strip, Workspace& work);
    void Publish(int32_t strip, StripFilter filter);
    StripFilter WaitForFilter(int32_t strip);
    bool Failed();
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
        Workspace work(picture_);
        for (;;) {
            const int32_t strip = next_.fetch_add(1);
            if (strip >= plan_.count || Failed()) return;
            EncodeStrip(strip, work);
        }
    } catch (...) {
        Fail(std::current_exception());
    }
}

void StripWork::EncodeStrip(int32_t strip, Workspace& work) {
    const StripFilter filter = ChooseFilter(strip, work);
    Publish(strip, filter);
    FillDictionary(strip, work);

    // The rows go to the deflater a few at a time: a buffer for the whole
    // strip on every worker would add up to memory worth saving.
    const int32_t count = plan_.Rows(strip);
    const int32_t rowsPerPiece = static_cast<int32_t>(std::max<size_t>(1, kPieceBytes / plan_.rowBytes));
    StripResult& result = results_[static_cast<size_t>(strip)];
    result.size = static_cast<size_t>(count) * plan_.rowBytes;
    result.adler = adler32(0, nullptr, 0);
    work.deflater.Begin(work.dictionary, result.size, EffortFor(filter), work.scratch);
    for (int32_t done = 0; done < count;) {
        const int32_t rows = std::min(rowsPerPiece, count - done);
        const size_t size = static_cast<size_t>(rows) * plan_.rowBytes;
        work.rows.resize(size);
        work.filterer.FilterRows(plan_.First(strip) + done, rows, filter, work.rows.data());
        result.adler = adler32_z(result.adler, work.rows.data(), size);
        work.deflater.Add(work.rows.data(), size, work.scratch);
        done += rows;
    }
    work.deflater.End(strip == plan_.count - 1, work.scratch);
    result.deflated.assign(work.scratch.begin(), work.scratch.end());
}

// Deflates a block of rows from the middle of the strip both ways and keeps
// the filter that came out smaller: unfiltered rows win on charts whose rows
// repeat each other's shapes, filtered ones where rows repeat whole. Filtering
// must win clearly, as the block sees no dictionary and favours it a little.
StripFilter StripWork::ChooseFilter(int32_t strip, Workspace& work) {
    const int32_t count = plan_.Rows(strip);
    const int32_t sampleRows = std::max<int32_t>(1, count / 8);
    const int32_t first = plan_.First(strip) + (count - sampleRows) / 2;
    const size_t sampleBytes = static_cast<size_t>(sampleRows) * plan_.rowBytes;

    static const std::vector<uint8_t> kNoDictionary;
    size_t sizes[2] = {0, 0};
    const StripFilter candidates[2] = {StripFilter::None, StripFilter::Adaptive};
    for (int c = 0; c < 2; ++c) {
        work.rows.resize(sampleBytes);
        work.filterer.FilterRows(first, sampleRows, candidates[c], work.rows.data());
        work.deflater.Deflate(kNoDictionary, work.rows.data(), sampleBytes, true, EffortFor(candidates[c]),
                              work.scratch);
        sizes[c] = work.scratch.size();
    }
    return sizes[1] * 100 < sizes[0] * 97 ? StripFilter::Adaptive : StripFilter::None;
}

// The decoder sees the filtered bytes before the strip as its window, so the
// strip's deflater is primed with the same bytes.
void StripWork::FillDictionary(int32_t strip, Workspace& work) {
    const int32_t first = plan_.First(strip);
    const size_t windowBytes = std::min(kWindowBytes, static_cast<size_t>(first) * plan_.rowBytes);
    work.dictionary.clear();
    if (windowBytes == 0) return;

    const int32_t windowRows = static_cast<int32_t>((windowBytes + plan_.rowBytes - 1) / plan_.rowBytes);
    const int32_t top = first - windowRows;
    work.scratch.resize(static_cast<size_t>(windowRows) * plan_.rowBytes);
    for (int32_t y = top; y < first;) {
        const int32_t owner = plan_.StripOf(y);
        const int32_t count = std::min(first, plan_.First(owner) + plan_.Rows(owner)) - y;
        work.filterer.FilterRows(y, count, WaitForFilter(owner),
                                 work.scratch.data() + static_cast<size_t>(y - top) * plan_.rowBytes);
        y += count;
    }
    work.dictionary.assign(work.scratch.end() - static_cast<ptrdiff_t>(windowBytes), work.scratch.end());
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

// Starts `others` more workers, works beside them and joins them.
void StartHelpersAndWork(StripWork& work, int others) {
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<size_t>(others));
        for (int i = 0; i < others; ++i) started.emplace_back([&work] { work.Run(); });
    } catch (...) {
        // fewer threads than hoped for: the ones running share the strips
    }
    work.Run();
    for (std::thread& thread : started) thread.join();
}

// zlib counts input and output in 32-bit units.
constexpr size_t kLargestOutputStep = size_t{1} << 30;

// On one thread, strips buy nothing: one zlib stream of unfiltered rows at
// level 6 with zlib's own tuning, as GDI+ writes them, is as small as GDI+'s
// and spends no time on dictionaries or trial deflates. The output grows as
// needed, as fresh memory costs on its first touch.
std::vector<uint8_t> DeflateUnfilteredOnOneThread(const Image& picture) {
    const StripPlan plan = PlanStrips(picture);
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK) throw std::bad_alloc();
    struct Ender {
        z_stream& stream;
        ~Ender() { deflateEnd(&stream); }
    } ender{stream};

    RowFilterer filterer(picture);
    std::vector<uint8_t> rows;
    std::vector<uint8_t> out(64 * 1024);
    size_t written = 0;
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        const int32_t count = plan.Rows(strip);
        rows.resize(static_cast<size_t>(count) * plan.rowBytes);
        filterer.FilterRows(plan.First(strip), count, StripFilter::None, rows.data());
        stream.next_in = rows.data();
        stream.avail_in = static_cast<uInt>(rows.size());
        const int flush = strip + 1 == plan.count ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            if (written == out.size()) out.resize(out.size() * 2);
            stream.next_out = out.data() + written;
            stream.avail_out = static_cast<uInt>(std::min(out.size() - written, kLargestOutputStep));
            const int status = deflate(&stream, flush);
            written = static_cast<size_t>(stream.next_out - out.data());
            if (status == Z_STREAM_END) break;
            if (status != Z_OK && status != Z_BUF_ERROR) {
                throw Error("The picture could not be compressed (zlib status " + std::to_string(status) + ").");
            }
            if (flush == Z_NO_FLUSH && stream.avail_in == 0 && stream.avail_out != 0) break;
        }
    }
    out.resize(written);
    return out;
}

}  // namespace

std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, int threads) {
    if (threads <= 1) {
        std::vector<std::vector<uint8_t>> pieces;
        pieces.push_back(DeflateUnfilteredOnOneThread(picture));
        return pieces;
    }
    const StripPlan plan = PlanStrips(picture);
    StripWork work(picture, plan);

    // The calling thread is one of the workers. Starting a thread is slow
    // under Wine, so the first helper starts the others while the caller
    // already deflates.
    const int helpers = std::max(0, std::min(threads, plan.count) - 1);
    std::thread first;
    if (helpers > 0) {
        try {
            first = std::thread([&work, helpers] { StartHelpersAndWork(work, helpers - 1); });
        } catch (const std::system_error&) {
            // no helper: the caller deflates every strip
        }
    }
    work.Run();
    if (first.joinable()) first.join();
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
