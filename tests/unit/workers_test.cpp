#include "core/concurrency/joinable_workers.h"
#include "core/concurrency/run_on_workers.h"
#include "core/concurrency/workers.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace zerka;
using namespace zerka::concurrency;

namespace {

// A thread start that succeeds `allowed` times in all, then fails as a
// process out of address space does.
std::atomic<int> startsLeft{0};
std::thread LimitedStart(std::function<void()> body) {
    if (startsLeft.fetch_sub(1) <= 0)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
}

// Work in items that each run takes from a shared counter, as the strips are.
struct SharedItems {
    static constexpr int kItems = 500;
    std::atomic<int> next{0};
    std::atomic<int> done[kItems] = {};
    std::atomic<int> runs{0};
    std::mutex mutex;
    std::vector<std::thread::id> threads;

    void Run() {
        ++runs;
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
        }
        for (int item; (item = next.fetch_add(1)) < kItems;) {
            ++done[item];
            std::this_thread::yield();
        }
    }
};

}  // namespace

// However many threads could start, every item is done once, the caller
// takes part, and every run has ended when the call returns.
TEST(RunOnWorkers, DoesAllTheWorkWhateverNumberOfThreadsCouldStart) {
    struct Case {
        int threadsAsked;
        int startsAllowed;
        int runsExpected;
    };
    const Case cases[] = {
        {8, 0, 1},  // no thread could start: the caller does it all
        {8, 1, 2},  // only the first helper, which starts the others
        {8, 3, 4}, {8, 100, 8}, {1, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threadsAsked << " threads, " << c.startsAllowed << " starts");
        startsLeft = c.startsAllowed;
        StartedThreads workers(&LimitedStart);
        SharedItems items;
        RunOnWorkers(workers, c.threadsAsked, [&items] { items.Run(); });
        EXPECT_EQ(items.runs, c.runsExpected);
        for (const std::atomic<int>& once : items.done) ASSERT_EQ(once, 1);
        EXPECT_NE(std::find(items.threads.begin(), items.threads.end(), std::this_thread::get_id()),
                  items.threads.end());
    }
}

TEST(RunOnWorkers, RaisesTheFirstErrorAfterEveryRunHasEnded) {
    StartedThreads workers;
    std::atomic<int> runs{0};
    std::atomic<int> ended{0};
    EXPECT_THROW(RunOnWorkers(workers, 6,
                              [&] {
                                  const int run = runs++;
                                  std::this_thread::sleep_for(std::chrono::milliseconds(run == 0 ? 0 : 20));
                                  ++ended;
                                  throw Error("run failed");
                              }),
                 Error);
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(runs, 6);
}

// A copy joined from another thread has ended when the call returns, and a
// task's number runs nothing once that task is over.
TEST(JoinableWorkers, ReturnsOnlyOnceTheCopyJoinedElsewhereHasEndedAndAnEndedTaskIsNotRun) {
    StartedThreads pool;
    std::atomic<int> woken{0};
    JoinableWorkers workers(pool, [&] { ++woken; });
    static thread_local bool joiner = false;
    std::atomic<bool> joinedStarted{false}, joinedEnded{false};
    std::atomic<int> runs{0};
    const std::function<void()> task = [&] {
        ++runs;
        if (!joiner) return;
        joinedStarted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        joinedEnded = true;
    };
    std::atomic<uint64_t> number{JoinableWorkers::kNoTask};
    std::thread joining([&] {
        joiner = true;
        while ((number = workers.OpenTask()) == JoinableWorkers::kNoTask) std::this_thread::yield();
        workers.Join(number);
    });
    workers.RunBeside(0, task, [&] {
        while (!joinedStarted) std::this_thread::yield();
    });
    EXPECT_TRUE(joinedEnded);
    joining.join();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(workers.OpenTask(), JoinableWorkers::kNoTask);
    workers.Join(number);
    EXPECT_EQ(runs, 1);
}
