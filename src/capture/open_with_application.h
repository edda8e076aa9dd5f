#pragma once
// Opening the saved picture and report with the configured applications.

#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zerka::capture {

struct OpenSettings {
    bool openImageAfterCapture = false;
    std::u16string imageAppPath;  // empty: the application registered for the type
    std::u16string textAppPath;
};

// Opens `pathBase` (+ "-<number>" when `imageSuffixNumber` >= 0) + ".png",
// then `pathBase` + ".txt" when that file exists. A failure stops there and
// is shown in its own box; it never fails the capture, so nothing is raised.
void OpenWithApplication(platform::Shell& shell, platform::FileSystem& files, platform::MessageBoxes& boxes,
                         platform::WindowHandle owner, const std::optional<std::u16string>& pathBase,
                         const OpenSettings& settings, int32_t imageSuffixNumber) noexcept;

}  // namespace zerka::capture
