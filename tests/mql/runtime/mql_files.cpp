// ChartScreenShot and the file built-ins of the MQL runtime, in the Files
// folder under the terminal model's data path, with its error state.

#include "mql_terminal.h"
#include "test_files.h"
#include "test_text.h"

#include <string>

namespace mql {

namespace {

#ifdef __MQL4__
const wchar_t kFilesFolder[] = L"\\MQL4\\Files\\";
#else
const wchar_t kFilesFolder[] = L"\\MQL5\\Files\\";
#endif

// The reference's limit on a screenshot's file name.
constexpr int kScreenShotNameLimit = 63;

// The full path of a name in the sandbox: relative, with no step up and no
// drive or stream; the terminal refuses anything else.
std::wstring SandboxPath(const string& name, int commonFlag) {
    if (commonFlag & FILE_COMMON) throw CriticalError("the common Files folder is not part of this terminal");
    const std::wstring text = name.Text();
    if (text.empty() || text.find(L"..") != std::wstring::npos || text.find(L':') != std::wstring::npos ||
        text[0] == L'\\' || text[0] == L'/') {
        throw CriticalError("a file name outside the Files folder: \"" + zerka::e2e::Utf8(text) + "\"");
    }
    return TheTerminal().FilesFolder() + text;
}

bool EndsWith(const std::wstring& text, const std::wstring& ending) {
    return text.size() >= ending.size() && _wcsicmp(text.c_str() + text.size() - ending.size(), ending.c_str()) == 0;
}

// The error a failed Win32 file call leaves, as the terminal reports one.
bool Failed() {
    TheTerminal().lastError = static_cast<int>(::GetLastError());
    return false;
}

}  // namespace

std::wstring Terminal::FilesFolder() const { return dataPath + kFilesFolder; }

bool Terminal::MakeFilesFolder() const {
    const std::wstring files = FilesFolder();
    const std::wstring language = files.substr(0, files.size() - std::wstring(L"\\Files\\").size());
    CreateDirectoryW(language.c_str(), nullptr);
    return CreateDirectoryW(files.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

int GetLastError() { return TheTerminal().lastError; }

void ResetLastError() { TheTerminal().lastError = 0; }

int MQLInfoInteger(ENUM_MQL_INFO_INTEGER property) { return property == MQL_TESTER && TheTerminal().tester ? 1 : 0; }

bool ChartScreenShot(mql_long id, const string& fileName, int width, int height, ENUM_ALIGN_MODE) {
    Terminal& terminal = TheTerminal();
    Chart* chart = terminal.Find(id);
    if (!chart) throw CriticalError("ChartScreenShot of no chart: ID " + std::to_string(id));
    const size_t index = static_cast<size_t>(chart - terminal.charts.data());
    if (fileName.Length() > kScreenShotNameLimit) {
        throw CriticalError("ChartScreenShot: \"" + zerka::e2e::Utf8(fileName.Text()) + "\" is longer than " +
                            std::to_string(kScreenShotNameLimit) + " characters");
    }
    if (!EndsWith(fileName.Text(), L".bmp")) throw CriticalError("ChartScreenShot: the renderer writes BMP files only");
    if (width <= 0 || height <= 0) {
        throw CriticalError("ChartScreenShot: a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    const std::wstring path = SandboxPath(fileName, 0);
    terminal.screenShots.push_back(fileName.Text());
    const auto refusal = terminal.screenShotRefusals.find(index);
    if (refusal != terminal.screenShotRefusals.end()) {
        terminal.lastError = refusal->second;
        return false;
    }
    if (!terminal.renderer) throw CriticalError("ChartScreenShot: this terminal has no chart windows");
    const auto fault = terminal.renderingFaults.find(index);
    terminal.renderer->QueueScreenShot(
        index, path, SIZE{width, height},
        fault == terminal.renderingFaults.end() ? zerka::e2e::RenderingFault::None : fault->second);
    return true;
}

bool FolderCreate(const string& name, int commonFlag) {
    const std::wstring path = SandboxPath(name, commonFlag);
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    return zerka::e2e::IsFolder(path) || Failed();
}

bool FolderDelete(const string& name, int commonFlag) {
    return RemoveDirectoryW(SandboxPath(name, commonFlag).c_str()) ? true : Failed();
}

bool FileDelete(const string& name, int commonFlag) {
    return DeleteFileW(SandboxPath(name, commonFlag).c_str()) ? true : Failed();
}

}  // namespace mql
