#include "capture/run_files.h"

#include "core/culture/date_formatting.h"
#include "core/error.h"
#include "core/text/utf.h"

namespace zerka::capture {

namespace {

// Far more runs than fit into one second; reaching it means the file system
// answers "exists" for everything.
constexpr int kLastSuffixNumber = 10000;

bool AnyExists(platform::FileSystem& files, const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
        if (files.Exists(path)) return true;
    }
    return false;
}

}  // namespace

std::u16string FileTimeStamp(const DateTime& captureTime) {
    return FormatDate(u"yyyyMMdd-HHmmss", captureTime, Culture::Invariant());
}

std::u16string FreeRunSuffix(platform::FileSystem& files, const RunFileNames& runFiles) {
    if (!AnyExists(files, runFiles(u""))) return u"";
    for (int number = 2; number <= kLastSuffixNumber; ++number) {
        std::u16string suffix = u"_" + text::AsciiToUtf16(std::to_string(number));
        if (!AnyExists(files, runFiles(suffix))) return suffix;
    }
    throw InvalidOperationError("Every file name for this capture is taken already.");
}

std::vector<uint8_t> ReportFileBytes(const std::u16string& report) {
    const std::string utf8 = text::Utf16ToUtf8(report);
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

}  // namespace zerka::capture
