// The DLL's pool workers: the work runs beside the caller on pool threads and
// has ended when the call returns, copies that had not started by then left
// out; the processor count follows the process's affinity mask, as taskset or
// "start /affinity" set it.

#include "platform/win32/win32_pool_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Gives the process its affinity mask back however the test ends.
class AffinityRestorer {
public:
    AffinityRestorer() { GetProcessAffinityMask(GetCurrentProcess(), &process_, &system_); }
    ~AffinityRestorer() { SetProcessAffinityMask(GetCurrentProcess(), process_); }
    DWORD_PTR System() const { return system_; }

private:
    DWORD_PTR process_ = 0, system_ = 0;
};

DWORD_PTR LowestProcessor(DWORD_PTR mask) { return mask & (~mask + 1); }

}  // namespace

// A caller that is done at once leaves out the copies not yet started, and
// waits for those that did; one that takes its time sees them all run.
TEST(PoolWorkers, EveryTaskStartedHasEndedWhenTheCallReturns) {
    zerka::win32::Win32PoolWorkers workers;
    for (const DWORD localMs : {0, 200}) {
        std::atomic<int> started{0}, ended{0};
        std::mutex mutex;
        std::set<std::thread::id> threads;
        const auto task = [&] {
            ++started;
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            Sleep(30);
            ++ended;
        };
        workers.RunBeside(3, task, [localMs] { Sleep(localMs); });
        EXPECT_EQ(ended, started.load()) << localMs << " ms beside";
        if (localMs > 0) {
            EXPECT_EQ(ended, 3);
        }
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
        Sleep(60);
        EXPECT_EQ(ended, started.load()) << "none runs after the call";
    }
}

// Tasks that need each other, as strips waiting on their neighbours may:
// every task of a call has a thread of its own at once, not a turn.
TEST(PoolWorkers, AllTasksOfACallRunAtOnce) {
    constexpr int kTasks = 7;
    zerka::win32::Win32PoolWorkers workers;
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> arrived{0};
        std::atomic<int> met{0};
        const HANDLE allThere = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(allThere, nullptr);
        const auto task = [&] {
            if (++arrived == kTasks) SetEvent(allThere);
            // Bounded, so that tasks without a thread each still end.
            if (WaitForSingleObject(allThere, 2000) == WAIT_OBJECT_0) ++met;
        };
        const ULONGLONG start = GetTickCount64();
        workers.RunBeside(kTasks, task, [&] { WaitForSingleObject(allThere, 2000); });
        const ULONGLONG elapsed = GetTickCount64() - start;
        CloseHandle(allThere);
        EXPECT_EQ(met, kTasks) << "round " << round;
        EXPECT_LT(elapsed, 1000u) << "round " << round;
    }
}

TEST(PoolWorkers, ProcessorsAreThoseOfTheAffinityMask) {
    const AffinityRestorer restorer;
    const DWORD_PTR first = LowestProcessor(restorer.System());
    const DWORD_PTR second = LowestProcessor(restorer.System() & ~first);
    zerka::win32::Win32PoolWorkers workers;
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), first));
    EXPECT_EQ(workers.Processors(), 1);
    if (second != 0) {
        ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), first | second));
        EXPECT_EQ(workers.Processors(), 2);
    }
}
