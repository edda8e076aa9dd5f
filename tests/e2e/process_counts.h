#pragma once
// Counts of what a process holds, taken the way that works under Wine too.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

namespace zerka::e2e {

// NOTE: Wine 8 answers 0 to GetProcessHandleCount: the kernel handles are
// then counted by asking for each possible handle value.
inline DWORD KernelHandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    if (count != 0) return count;
    for (uintptr_t value = 4; value < (uintptr_t{1} << 18); value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

inline DWORD ThreadCount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace zerka::e2e
