#pragma once
// Window classes registered for the lifetime of one window.

#include <windows.h>

#include <string>

namespace zerka::win32 {

// The module (DLL or program) that holds this code.
HINSTANCE ThisModule();

// A window class of this module, registered under a name of its own and
// unregistered at the end.
// NOTE: Windows keeps a DLL's classes registered after the DLL unloads, with
// a window procedure that points into freed code; a class that lives only as
// long as its window cannot outlive the DLL. The unique name keeps two
// dialogs open at the same time (on two threads) apart.
class WindowClass {
public:
    // Raises with the failed step.
    WindowClass(const std::wstring& baseName, WNDPROC procedure, HBRUSH background);
    ~WindowClass();
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    const wchar_t* Name() const { return name_.c_str(); }

private:
    std::wstring name_;
};

}  // namespace zerka::win32
