#pragma once
// Threads that run a piece of work beside the calling thread. The DLL hands
// the work to a thread pool of its own, whose threads outlive one call; the
// portable StartedThreads below starts threads for the call instead.

#include <functional>
#include <thread>

namespace zerka::concurrency {

class Workers {
public:
    virtual ~Workers() = default;
    // Runs `task` on up to `count` threads other than the caller's while the
    // caller runs `local`, and returns once `local` and every copy of `task`
    // that was started have returned: none of them runs afterwards. Copies
    // that cannot be started, or have not started when `local` returns, are
    // left out: each copy takes its share of the work from what they share.
    // Neither function may throw.
    virtual void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) = 0;
    // How many processors this process may run on: more threads than that
    // only take turns.
    virtual int Processors() const = 0;
};

// Starts a thread running `body`; raises when no thread can be started.
using ThreadStart = std::thread (*)(std::function<void()> body);
std::thread StartThread(std::function<void()> body);

// Threads started for each call and joined before it returns.
class StartedThreads final : public Workers {
public:
    explicit StartedThreads(ThreadStart start = &StartThread) : start_(start) {}
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override;
    int Processors() const override;

private:
    ThreadStart start_;
};

}  // namespace zerka::concurrency
