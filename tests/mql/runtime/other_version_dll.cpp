// A stand-in for ZerkaExtension.dll with the same two exports: it reports
// whichever version a test sets and answers each command with the count of
// commands it was sent before, so a test sees whether any was sent.

#include <cwchar>

namespace {

constexpr int kVersionCapacity = 16;
wchar_t reported[kVersionCapacity] = L"2.027";
int commands = 0;

}  // namespace

extern "C" {

// The version the next calls report; the count of commands starts again.
__declspec(dllexport) void SetReportedVersion(const wchar_t* version) {
    std::wcsncpy(reported, version, kVersionCapacity - 1);
    commands = 0;
}

__declspec(dllexport) int CommandsReceived() { return commands; }

__declspec(dllexport) int __stdcall QuonExtension_GetVersion(wchar_t* buffer, int bufferLengthInChars) {
    const int length = static_cast<int>(std::wcslen(reported));
    if (bufferLengthInChars <= length) return -2;
    std::wcscpy(buffer, reported);
    return length;
}

__declspec(dllexport) int __stdcall lIOO0Io11o111OIOI0IO0IO1o(const wchar_t*, int, const wchar_t*, const wchar_t*,
                                                              const wchar_t*, int, int, int, double, double, double,
                                                              wchar_t*, wchar_t*, wchar_t*, int*, int*, int*, double*,
                                                              double*, double*) {
    return commands++;
}

}  // extern "C"
