#pragma once
// Naming and writing the files of one capture run. A run never replaces a
// file that stood before it: all its files share one stem, made unique as a
// whole before the first file is written.

#include "core/date_time.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerka::capture {

// The capture time as the file names carry it: "yyyyMMdd-HHmmss".
std::u16string FileTimeStamp(const DateTime& captureTime);

// The paths a run would write when its stem carries `suffix` after the time
// stamp ("" for none).
using RunFileNames = std::function<std::vector<std::u16string>(const std::u16string& suffix)>;

// "" when none of the run's files exists yet, else the first of "_2", "_3",
// ... under which none does. Raises InvalidOperationError when even a very
// long search finds no free stem.
std::u16string FreeRunSuffix(platform::FileSystem& files, const RunFileNames& runFiles);

// The names of one run's files: its pictures (each path base + ".png", or
// + "-1.png", "-2.png", ... when numbered) and perhaps its report (+ ".txt"),
// all under the one suffix FreeRunSuffix finds for them together.
class RunPaths {
public:
    struct Naming {
        size_t pictures = 0;
        bool numbered = false;
        // The path base of a picture, and of the report, for a stem suffix.
        std::function<std::u16string(size_t picture, const std::u16string& suffix)> pictureBase;
        std::function<std::u16string(const std::u16string& suffix)> reportBase;  // none: no report
    };

    // Chooses the suffix; raises as FreeRunSuffix does.
    RunPaths(platform::FileSystem& files, const Naming& naming);

    // What opening a picture takes: its path base and its number, -1 for none.
    const std::u16string& PictureBase(size_t picture) const { return pictureBases_.at(picture); }
    int32_t Number(size_t picture) const { return numbered_ ? static_cast<int32_t>(picture + 1) : -1; }
    std::u16string Picture(size_t picture) const;
    const std::optional<std::u16string>& Report() const { return report_; }
    // Every path of the run, the pictures first.
    std::vector<std::u16string> All() const;

private:
    RunPaths(const Naming& naming, const std::u16string& suffix);

    bool numbered_ = false;
    std::vector<std::u16string> pictureBases_;
    std::optional<std::u16string> report_;
};

// The report text as UTF-8 without a byte-order mark.
std::vector<uint8_t> ReportFileBytes(const std::u16string& report);

}  // namespace zerka::capture
