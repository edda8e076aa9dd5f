#include "capture/background_png_encoder.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

using namespace zerka;
using namespace zerka::capture;

namespace {

std::atomic<int> encodedOnCallerThread{0};
std::atomic<int> encoded{0};
std::thread::id callerThread;
concurrency::StartedThreads threads;

// Stands for the PNG bytes: the size and first pixel, so each result names
// its picture. A width of 13 fails, 14 runs out of memory.
std::vector<uint8_t> FakeEncode(const image::Image& picture, concurrency::Workers&) {
    ++encoded;
    if (std::this_thread::get_id() == callerThread) ++encodedOnCallerThread;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (picture.Width() == 13) throw Error("cannot encode");
    if (picture.Width() == 14) throw std::bad_alloc();
    return {uint8_t(picture.Width()), uint8_t(picture.Height()), uint8_t(picture.At(0, 0))};
}

}  // namespace

TEST(BackgroundPngEncoder, EncodesOnItsOwnThreadAndHandsBackInOrder) {
    callerThread = std::this_thread::get_id();
    encodedOnCallerThread = 0;
    std::vector<image::Image> pictures;
    pictures.reserve(3);
    BackgroundPngEncoder encoder(threads, &FakeEncode);
    for (int i = 0; i < 3; ++i) {
        pictures.emplace_back(3 + i, 7, 0xFF000000u | uint32_t(40 + i));
        encoder.Add(pictures.back());
    }
    EXPECT_EQ(encoder.Take(0), (std::vector<uint8_t>{3, 7, 40}));
    EXPECT_EQ(encoder.Take(2), (std::vector<uint8_t>{5, 7, 42}));
    EXPECT_EQ(encoder.Take(1), (std::vector<uint8_t>{4, 7, 41}));
    EXPECT_EQ(encodedOnCallerThread, 0);
}

TEST(BackgroundPngEncoder, TakeRaisesWhatThatPicturesEncodingRaised) {
    std::vector<image::Image> pictures;
    pictures.reserve(3);
    BackgroundPngEncoder encoder(threads, &FakeEncode);
    for (const int width : {13, 2, 14}) {
        pictures.emplace_back(width, 1);
        encoder.Add(pictures.back());
    }
    EXPECT_THROW(encoder.Take(0), Error);
    EXPECT_EQ(encoder.Take(1).front(), 2);
    EXPECT_THROW(encoder.Take(2), std::bad_alloc);
}

TEST(BackgroundPngEncoder, GoingAwayWithPicturesLeftJoinsTheWorker) {
    std::vector<image::Image> pictures;
    pictures.reserve(20);
    encoded = 0;
    {
        BackgroundPngEncoder encoder(threads, &FakeEncode);
        for (int i = 0; i < 20; ++i) {
            pictures.emplace_back(2, 2);
            encoder.Add(pictures.back());
        }
    }
    // The worker has stopped: the picture in work was finished, the rest dropped.
    const int encodedWhenGone = encoded;
    EXPECT_LT(encodedWhenGone, 20);
    pictures.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(encoded, encodedWhenGone);
}

// The blank picture made ahead is handed over when the size matches; another
// size, or no request, gets a new one. Either way it is blank and of the size asked.
TEST(BackgroundPngEncoder, BlankPicturesHaveTheSizeAskedForWhateverWasPrepared) {
    struct Case {
        bool prepare;
        int32_t preparedWidth, askedWidth;
    };
    for (const Case c : {Case{true, 300, 300}, Case{true, 300, 200}, Case{false, 0, 300}}) {
        std::vector<image::Image> pictures;
        pictures.reserve(2);
        BackgroundPngEncoder encoder(threads, &FakeEncode);
        if (c.prepare) encoder.PrepareBlank(c.preparedWidth, 90);
        pictures.emplace_back(2, 2);
        encoder.Add(pictures.back());
        for (int round = 0; round < 2; ++round) {
            const image::Image blank = encoder.Blank(c.askedWidth, 90);
            ASSERT_EQ(blank.Width(), c.askedWidth);
            ASSERT_EQ(blank.Height(), 90);
            EXPECT_EQ(std::count(blank.Data(), blank.Data() + blank.PixelCount(), 0u), c.askedWidth * 90);
        }
        EXPECT_EQ(encoder.Take(0).front(), 2);
    }
}

namespace {

std::thread NoThread(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace

// A run whose worker could not start gets the same results, encoded on the
// caller's thread, and blanks made on demand.
TEST(BackgroundPngEncoder, GivesTheSameResultsWhetherOrNotItsThreadCouldStart) {
    struct Case {
        const char* name;
        concurrency::ThreadStart start;
        int encodedOnCaller;
    };
    for (const Case& c : {Case{"worker", &concurrency::StartThread, 0}, Case{"no thread", &NoThread, 3}}) {
        SCOPED_TRACE(c.name);
        callerThread = std::this_thread::get_id();
        encodedOnCallerThread = 0;
        std::deque<image::Image> pictures;
        BackgroundPngEncoder encoder(threads, &FakeEncode, c.start);
        encoder.PrepareBlank(40, 30);
        for (const int width : {3, 13, 5}) {
            pictures.emplace_back(width, 7, 0xFF000000u | uint32_t(40 + width));
            encoder.Add(pictures.back());
        }
        const image::Image blank = encoder.Blank(40, 30);
        EXPECT_EQ(blank.Width(), 40);
        EXPECT_EQ(std::count(blank.Data(), blank.Data() + blank.PixelCount(), 0u), 40 * 30);
        EXPECT_EQ(encoder.Take(0), (std::vector<uint8_t>{3, 7, 43}));
        EXPECT_THROW(encoder.Take(1), Error);
        EXPECT_EQ(encoder.Take(2), (std::vector<uint8_t>{5, 7, 45}));
        EXPECT_EQ(encodedOnCallerThread, c.encodedOnCaller);
    }
}

namespace {

// A pool whose threads never come, as on a machine too busy to wake them.
class PoolNeverWoken final : public concurrency::Workers {
public:
    void RunBeside(int, const std::function<void()>&, const std::function<void()>& local) override { local(); }
    int Processors() const override { return 2; }
};

}  // namespace

// The caller waiting for a picture does the pool's share of its encoding:
// the encoding's own part holds back half the work until another thread has
// taken some, and only the caller can.
TEST(BackgroundPngEncoder, ACallerWaitingInTakeJoinsTheEncodingInProgress) {
    PoolNeverWoken pool;
    constexpr int kItems = 200;
    std::atomic<int> next{0}, byOthers{0};
    std::thread::id worker;
    const PngEncoding encode = [&](const image::Image&, concurrency::Workers& workers) {
        worker = std::this_thread::get_id();
        const auto takeItems = [&] {
            for (; next.fetch_add(1) < kItems;) {
                if (std::this_thread::get_id() != worker) ++byOthers;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        };
        workers.RunBeside(1, takeItems, [&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (byOthers == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
            takeItems();
        });
        return std::vector<uint8_t>{uint8_t(byOthers > 0)};
    };
    const image::Image picture(2, 2);
    BackgroundPngEncoder encoder(pool, encode);
    encoder.Add(picture);
    EXPECT_EQ(encoder.Take(0), std::vector<uint8_t>{1});
    EXPECT_GT(byOthers, 0);
}
