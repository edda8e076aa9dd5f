#include "platform/win32/win32_pool_workers.h"

#include <windows.h>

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

// A callback environment of the default pool that pins this module.
class PinningEnvironment {
public:
    PinningEnvironment() {
        InitializeThreadpoolEnvironment(&environment_);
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

void Win32PoolWorkers::RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) {
    PinningEnvironment environment;
    PTP_WORK work = count > 0 ? CreateThreadpoolWork(&RunTask, const_cast<std::function<void()>*>(&task),
                                                     environment.Get())
                              : nullptr;
    // Without a work object the caller does it all.
    if (work) {
        for (int i = 0; i < count; ++i) SubmitThreadpoolWork(work);
    }
    local();
    if (work) {
        WaitForThreadpoolWorkCallbacks(work, FALSE);
        CloseThreadpoolWork(work);
    }
}

}  // namespace zerka::win32
