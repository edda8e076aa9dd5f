// Stands in for the application that opens a capture's files: appends each
// argument it was started with, one line each in UTF-8, to the file that the
// environment variable ZERKA_OPENED_LOG names.

#include "test_text.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t logPath[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ZERKA_OPENED_LOG", logPath, MAX_PATH)) return 2;
    std::string lines;
    for (int i = 1; i < argc; ++i) lines += zerka::e2e::Utf8(argv[i]) + "\n";
    if (argc == 1) lines = "<no argument>\n";
    // Several instances start at once: wait for the log while another writes.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(log, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
            CloseHandle(log);
            return 0;
        }
        Sleep(10);
    }
    return 3;
}
