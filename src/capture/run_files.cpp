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

RunPaths::RunPaths(const Naming& naming, const std::u16string& suffix) : numbered_(naming.numbered) {
    for (size_t i = 0; i < naming.pictures; ++i) pictureBases_.push_back(naming.pictureBase(i, suffix));
    if (naming.reportBase) report_ = naming.reportBase(suffix) + u".txt";
}

RunPaths::RunPaths(platform::FileSystem& files, const Naming& naming)
    : RunPaths(naming, FreeRunSuffix(files, [&naming](const std::u16string& candidate) {
                   return RunPaths(naming, candidate).All();
               })) {}

std::u16string RunPaths::Picture(size_t picture) const {
    const std::u16string number = numbered_ ? u"-" + text::AsciiToUtf16(std::to_string(picture + 1)) : u"";
    return PictureBase(picture) + number + u".png";
}

std::vector<std::u16string> RunPaths::All() const {
    std::vector<std::u16string> paths;
    for (size_t i = 0; i < pictureBases_.size(); ++i) paths.push_back(Picture(i));
    if (report_) paths.push_back(*report_);
    return paths;
}

std::vector<uint8_t> ReportFileBytes(const std::u16string& report) {
    const std::string utf8 = text::Utf16ToUtf8(report);
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

}  // namespace zerka::capture
