// Stands in for the image or text application: writes the arguments it was
// started with, one per line in UTF-16, to the file that the environment
// variable ZERKA_RECORDED_ARGUMENTS names, and ends.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t target[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ZERKA_RECORDED_ARGUMENTS", target, MAX_PATH)) return 2;
    std::wstring lines;
    for (int i = 1; i < argc; ++i) lines += std::wstring(argv[i]) + L"\n";
    // Written beside and renamed, so the test never reads half of it.
    const std::wstring partial = std::wstring(target) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
