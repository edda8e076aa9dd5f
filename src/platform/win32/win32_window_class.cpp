#include "platform/win32/win32_window_class.h"

#include "platform/win32/win32_error.h"

#include <atomic>

namespace zerka::win32 {

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

WindowClass::WindowClass(const std::wstring& baseName, WNDPROC procedure, HBRUSH background) {
    static std::atomic<unsigned> serial{0};
    name_ = baseName + L"." + std::to_wstring(GetCurrentThreadId()) + L"." + std::to_wstring(++serial);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name_.c_str();
    if (!RegisterClassExW(&windowClass)) ThrowLastError("Registering the window class");
}

WindowClass::~WindowClass() { UnregisterClassW(name_.c_str(), ThisModule()); }

}  // namespace zerka::win32
