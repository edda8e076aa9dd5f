#pragma once
// Naming and writing the files of one capture run. A run never replaces a
// file that stood before it: all its files share one stem, made unique as a
// whole before the first file is written.

#include "core/date_time.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>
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

// The report text as UTF-8 without a byte-order mark.
std::vector<uint8_t> ReportFileBytes(const std::u16string& report);

}  // namespace zerka::capture
