#include "platform/win32/win32_shell.h"

#include "core/text/excerpt.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace zerka::win32 {

namespace {

// The shell may hand the work to COM objects, which want an apartment on the
// calling thread; one the caller already set up is used as it is.
class ComApartment {
public:
    ComApartment()
        : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

// The shell's own result says best why nothing was opened.
// NOTE: Wine reports a missing association as ERROR_BAD_FORMAT.
DWORD FailureCode(const SHELLEXECUTEINFOW& request) {
    const DWORD lastError = GetLastError();
    switch (reinterpret_cast<INT_PTR>(request.hInstApp)) {
        case SE_ERR_NOASSOC:
        case SE_ERR_ASSOCINCOMPLETE: return ERROR_NO_ASSOCIATION;
        case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
        case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
        case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
        case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
        case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
        case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
        default: return lastError;
    }
}

void Execute(const std::u16string& file, const std::u16string* parameters, const std::string& step) {
    ComApartment apartment;
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // No error box of the shell's own: the caller reports the failure. The
    // shell finishes its part before returning, since the calling thread may
    // end right after the command.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpFile = Wide(file);
    request.lpParameters = parameters ? Wide(*parameters) : nullptr;
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) ThrowSystemError(step, FailureCode(request));
    // Started, not waited for.
    KernelHandle process(request.hProcess);
}

}  // namespace

std::u16string Win32Shell::DesktopFolder() {
    wchar_t path[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    std::u16string folder(Utf16(path));
    while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    return folder;
}

void Win32Shell::OpenDocument(const std::u16string& path) {
    Execute(path, nullptr, "Opening " + text::QuotedPath(path));
}

void Win32Shell::StartProgram(const std::u16string& program, const std::u16string& arguments) {
    Execute(program, &arguments, "Starting " + text::QuotedPath(program));
}

}  // namespace zerka::win32
