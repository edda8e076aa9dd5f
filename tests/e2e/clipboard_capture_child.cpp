// Captures to the clipboard through the DLL and exits, so a test can see that
// the entries outlive the DLL and the process that put them there. The
// settings document comes in the environment variable ZERKA_CAPTURE_DOCUMENT;
// the exit code is the command's result.

#include "zerka_exports.h"

#include <windows.h>

#include <vector>

int wmain() {
    std::vector<wchar_t> document(GetEnvironmentVariableW(L"ZERKA_CAPTURE_DOCUMENT", nullptr, 0) + 1);
    if (document.size() == 1) return 100;
    GetEnvironmentVariableW(L"ZERKA_CAPTURE_DOCUMENT", document.data(), static_cast<DWORD>(document.size()));
    HMODULE module = LoadLibraryW(L"ZerkaExtension.dll");
    if (!module) return 101;
    auto command = reinterpret_cast<zerka::e2e::CommandFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, zerka::e2e::kCommandExport)));
    if (!command) return 102;
    auto send = [&](const wchar_t* name, int client, const wchar_t* s1, int i1, int i2) {
        return command(name, client, s1, nullptr, nullptr, i1, i2, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    const int client = send(L"Kx7QvRm2ZtWpH4nJcY8dLgBfS", 0, nullptr, 0, 0);
    send(L"InitializeCaptureSettings", client, nullptr, 0x00000200, 0x105);
    const int result = send(L"CaptureCharts", client, document.data(), 0, 0);
    FreeLibrary(module);
    return result;
}
