#pragma once
// Workers from the process's system thread pool: its threads outlive one
// call, so no thread is started per picture (under Wine starting and joining
// eight costs more than deflating a chart).

#include "core/concurrency/workers.h"

namespace zerka::win32 {

class Win32PoolWorkers final : public concurrency::Workers {
public:
    // Every callback is waited for before the call returns, and the pool
    // holds a reference on this module while one runs, so the module may be
    // unloaded as soon as the command has returned.
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override;
};

}  // namespace zerka::win32
