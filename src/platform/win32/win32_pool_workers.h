#pragma once
// Workers from a thread pool of the DLL's own that the system runs: its
// threads are started once, on first use, and kept for later pictures and
// commands, so no thread is started per picture (under Wine starting and
// joining eight costs more than deflating a chart).
// NOTE: Wine 8's default pool adds a thread only when every thread it has is
// busy at the moment work is submitted, so seven pieces of work submitted at
// once run on two threads there; a pool with a minimum has them all.

#include "core/concurrency/workers.h"

#include <windows.h>

#include <mutex>

namespace zerka::win32 {

class Win32PoolWorkers final : public concurrency::Workers {
public:
    Win32PoolWorkers() = default;
    // Closes the pool without waiting: its threads are idle in the system's
    // code by then and end on their own.
    ~Win32PoolWorkers() override;
    Win32PoolWorkers(const Win32PoolWorkers&) = delete;
    Win32PoolWorkers& operator=(const Win32PoolWorkers&) = delete;

    // Every callback is waited for before the call returns, and the pool
    // holds a reference on this module while one runs, so the module may be
    // unloaded as soon as the command has returned.
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override;
    // The processors of the process's affinity mask, which a launcher such
    // as taskset or "start /affinity" narrows (the system's processor count,
    // and Wine's GetSystemInfo, keep counting them all).
    int Processors() const override;

private:
    // The pool with at least `threads` threads kept; none when it cannot be
    // made (the system's default pool serves then).
    PTP_POOL PoolOf(int threads);

    std::mutex mutex_;
    PTP_POOL pool_ = nullptr;
    int threads_ = 0;
};

}  // namespace zerka::win32
