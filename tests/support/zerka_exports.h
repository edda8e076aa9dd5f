#pragma once
// The two exports of ZerkaExtension.dll as the terminal binds them: by name
// (decorated in the 32-bit DLL, plain in the 64-bit one) and by signature;
// and the command that opens a client.

namespace zerka::e2e {

using GetVersionFunction = int(__stdcall*)(wchar_t*, int);
using CommandFunction = int(__stdcall*)(const wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int,
                                        int, double, double, double, wchar_t*, wchar_t*, wchar_t*, int*, int*, int*,
                                        double*, double*, double*);

#ifdef _WIN64
inline constexpr const char* kGetVersionExport = "QuonExtension_GetVersion";
inline constexpr const char* kCommandExport = "lIOO0Io11o111OIOI0IO0IO1o";
#else
inline constexpr const char* kGetVersionExport = "_QuonExtension_GetVersion@8";
inline constexpr const char* kCommandExport = "_lIOO0Io11o111OIOI0IO0IO1o@92";
#endif

inline constexpr const wchar_t* kOpenCommand = L"Kx7QvRm2ZtWpH4nJcY8dLgBfS";

}  // namespace zerka::e2e
