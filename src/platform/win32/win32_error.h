#pragma once
// Failures of system calls as errors that say which step failed and why.

#include <windows.h>

#include <string>

namespace zerka::win32 {

// The system's text for an error code, without the trailing line end;
// "error N" when the system has none.
std::string SystemMessage(DWORD code);

// Raises a zerka::Error "<step> failed: <system text>" for the code.
[[noreturn]] void ThrowSystemError(const std::string& step, DWORD code);

// The same for GetLastError(), read before anything else can change it.
[[noreturn]] void ThrowLastError(const std::string& step);

}  // namespace zerka::win32
