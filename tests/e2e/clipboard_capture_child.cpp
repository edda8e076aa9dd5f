// Captures to the clipboard through the DLL and exits, so a test can see that
// the entries outlive the DLL and the process that put them there. The
// settings document comes in the environment variable ZERKA_CAPTURE_DOCUMENT;
// the exit code is the command's result.

#include "zerka_dll.h"

#include <windows.h>

#include <vector>

int wmain() {
    std::vector<wchar_t> document(GetEnvironmentVariableW(L"ZERKA_CAPTURE_DOCUMENT", nullptr, 0) + 1);
    if (document.size() == 1) return 100;
    GetEnvironmentVariableW(L"ZERKA_CAPTURE_DOCUMENT", document.data(), static_cast<DWORD>(document.size()));
    zerka::e2e::ZerkaDll& dll = zerka::e2e::ZerkaDll::Instance();
    if (!dll.Loaded()) return 101;
    const int client = dll.OpenClient();
    zerka::e2e::Call initialize;
    initialize.client = client;
    initialize.i1 = 0x00000200;
    initialize.i2 = 0x105;
    dll.Send(L"InitializeCaptureSettings", initialize);
    zerka::e2e::Call capture;
    capture.client = client;
    capture.s1 = document.data();
    const int result = dll.Send(L"CaptureCharts", capture);
    dll.Unload();
    return result;
}
