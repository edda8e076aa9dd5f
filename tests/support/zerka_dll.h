#pragma once
// The DLL loaded and bound exactly as the terminal does it: LoadLibrary and
// the two exports by their names (decorated in the 32-bit DLL). Shared by the
// tests, the benchmarks and the demo, so it stays free of any test framework.

#include <windows.h>

#include "zerka_exports.h"

#include <string>

namespace zerka::e2e {

// The slots of one command call; unnamed slots stay null or zero.
struct Call {
    int client = 0;
    const wchar_t* s1 = nullptr;
    const wchar_t* s2 = nullptr;
    const wchar_t* s3 = nullptr;
    int i1 = 0, i2 = 0, i3 = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    wchar_t* so1 = nullptr;
    wchar_t* so2 = nullptr;
    wchar_t* so3 = nullptr;
    int* io1 = nullptr;
    int* io2 = nullptr;
    int* io3 = nullptr;
    double* do1 = nullptr;
    double* do2 = nullptr;
    double* do3 = nullptr;
};

// Where "RenderMultilineText" writes its nine outputs.
struct RenderOutputs {
    wchar_t text[128] = {};
    wchar_t family[64] = {};
    wchar_t name[64] = {};
    int flags = 0, point = 0, colour = 0;
    double size = 0, area = 0, back = 0;

    void BindTo(Call& call) {
        call.so1 = text;
        call.so2 = family;
        call.so3 = name;
        call.io1 = &flags;
        call.io2 = &point;
        call.io3 = &colour;
        call.do1 = &size;
        call.do2 = &area;
        call.do3 = &back;
    }
};

class ZerkaDll {
public:
    static ZerkaDll& Instance() {
        static ZerkaDll dll;
        return dll;
    }

    int GetVersion(wchar_t* buffer, int capacity) const { return getVersion_(buffer, capacity); }

    int Send(const wchar_t* command, const Call& c) const {
        return command_(command, c.client, c.s1, c.s2, c.s3, c.i1, c.i2, c.i3, c.d1, c.d2, c.d3, c.so1, c.so2, c.so3,
                        c.io1, c.io2, c.io3, c.do1, c.do2, c.do3);
    }

    int OpenClient() const { return Send(kOpenCommand, Call{}); }

    bool Loaded() const { return getVersion_ && command_; }

    // Lets the DLL go, as the terminal does when the last program using it ends.
    void Unload() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        getVersion_ = nullptr;
        command_ = nullptr;
    }

private:
    ZerkaDll() {
        module_ = LoadLibraryW(L"ZerkaExtension.dll");
        if (!module_) return;
        getVersion_ = reinterpret_cast<GetVersionFunction>(
            reinterpret_cast<void*>(GetProcAddress(module_, kGetVersionExport)));
        command_ = reinterpret_cast<CommandFunction>(reinterpret_cast<void*>(GetProcAddress(module_, kCommandExport)));
    }

    HMODULE module_ = nullptr;
    GetVersionFunction getVersion_ = nullptr;
    CommandFunction command_ = nullptr;
};

// The folder of the running program, with a trailing backslash.
inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace zerka::e2e
