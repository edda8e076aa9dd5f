#include "platform/win32/win32_pool_workers.h"

#include "platform/win32/win32_handles.h"

#include <algorithm>

namespace zerka::win32 {
namespace {

void CALLBACK RunTask(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) {
    (*static_cast<const std::function<void()>*>(context))();
}

// The module this code is in: the DLL, or a test program it is linked into.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&RunTask), &module);
    return module;
}

// A callback environment of the pool that pins this module.
class PinningEnvironment {
public:
    explicit PinningEnvironment(PTP_POOL pool) {
        InitializeThreadpoolEnvironment(&environment_);
        if (pool) SetThreadpoolCallbackPool(&environment_, pool);
        if (HMODULE module = ThisModule()) SetThreadpoolCallbackLibrary(&environment_, module);
    }
    ~PinningEnvironment() { DestroyThreadpoolEnvironment(&environment_); }
    PinningEnvironment(const PinningEnvironment&) = delete;
    PinningEnvironment& operator=(const PinningEnvironment&) = delete;

    PTP_CALLBACK_ENVIRON Get() { return &environment_; }

private:
    TP_CALLBACK_ENVIRON environment_;
};

}  // namespace

Win32PoolWorkers::~Win32PoolWorkers() {
    if (pool_) CloseThreadpool(pool_);
}

PTP_POOL Win32PoolWorkers::PoolOf(int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pool_) pool_ = CreateThreadpool(nullptr);
    if (pool_ && threads > threads_) {
        SetThreadpoolThreadMaximum(pool_, static_cast<DWORD>(threads));
        if (SetThreadpoolThreadMinimum(pool_, static_cast<DWORD>(threads))) threads_ = threads;
    }
    return pool_;
}

void Win32PoolWorkers::RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) {
    PoolWork work;
    if (count > 0) {
        PinningEnvironment environment(PoolOf(count));
        work.Reset(CreateThreadpoolWork(&RunTask, const_cast<std::function<void()>*>(&task), environment.Get()));
    }
    // Without a work object the caller does it all.
    if (work) {
        for (int i = 0; i < count; ++i) SubmitThreadpoolWork(work.Get());
    }
    local();
    // A pool thread not yet woken would find the work done; waiting for it
    // to wake costs the caller up to a time slice of a busy machine.
    if (work) WaitForThreadpoolWorkCallbacks(work.Get(), TRUE);
}

int Win32PoolWorkers::Processors() const {
    DWORD_PTR processMask = 0, systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0) {
        int processors = 0;
        for (; processMask != 0; processMask &= processMask - 1) ++processors;
        return processors;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return std::max(1, static_cast<int>(system.dwNumberOfProcessors));
}

}  // namespace zerka::win32
