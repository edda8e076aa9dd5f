// Loads ZerkaExtension.dll the way the terminal does and shows what it offers:
// the export table, the version and a first client.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using GetVersionFunction = int(__stdcall*)(wchar_t*, int);
using CommandFunction = int(__stdcall*)(const wchar_t*, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int,
                                        int, double, double, double, wchar_t*, wchar_t*, wchar_t*, int*, int*, int*,
                                        double*, double*, double*);

void PrintExportTable(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::printf("export table (%lu names):\n", static_cast<unsigned long>(exports->NumberOfNames));
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        std::printf("  %s\n", reinterpret_cast<const char*>(base + names[i]));
    }
}

}  // namespace

int main() {
    HMODULE module = LoadLibraryW(L"ZerkaExtension.dll");
    if (!module) {
        std::printf("could not load ZerkaExtension.dll (error %lu)\n", GetLastError());
        return 1;
    }
    PrintExportTable(module);

    auto getVersion = reinterpret_cast<GetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "_QuonExtension_GetVersion@8")));
    auto command = reinterpret_cast<CommandFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "_lIOO0Io11o111OIOI0IO0IO1o@92")));
    if (!getVersion || !command) {
        std::printf("the decorated exports are missing\n");
        return 1;
    }

    wchar_t version[16] = L"";
    const int length = getVersion(version, 16);
    std::printf("version: %ls (%d characters)\n", version, length);

    const int client = command(L"Kx7QvRm2ZtWpH4nJcY8dLgBfS", 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::printf("opened client: %d\n", client);

    int exists = -1;
    const int result = command(L"FileExists", client, L"ZerkaExtension.dll", nullptr, nullptr, 0, 0, 0, 0, 0, 0,
                               nullptr, nullptr, nullptr, &exists, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::printf("FileExists(ZerkaExtension.dll): result %d, answer %d\n", result, exists);
    return 0;
}
