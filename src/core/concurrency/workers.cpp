#include "core/concurrency/workers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zerka::concurrency {
namespace {

// Starts up to `count` threads running `task`; fewer when no more can start.
std::vector<std::thread> StartUpTo(ThreadStart start, int count, const std::function<void()>& task) {
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) started.push_back(start(task));
    } catch (...) {
        // the threads that did start share the work
    }
    return started;
}

void JoinAll(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

// NOTE: starting a thread is slow under Wine (a few ms for eight), so the
// caller starts one helper and that helper starts the others while the caller
// already works.
void StartedThreads::RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) {
    std::vector<std::thread> first;
    if (count > 0) {
        const ThreadStart start = start_;
        first = StartUpTo(start, 1, [start, count, &task] {
            std::vector<std::thread> others = StartUpTo(start, count - 1, task);
            task();
            JoinAll(others);
        });
    }
    local();
    JoinAll(first);
}

int StartedThreads::Processors() const { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace zerka::concurrency
