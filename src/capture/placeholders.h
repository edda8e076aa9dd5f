#pragma once
// Expanding the path patterns of the capture documents.

#include "platform/platform.h"

#include <optional>
#include <string>

namespace zerka::capture {

// A value made fit for a file name: each character a Windows file name may
// not hold (< > : " / \ | ? * and U+0000-U+001F) becomes "_".
std::u16string FileNameSafe(const std::u16string& value);

// "{Desktop}" standing alone or before a backslash at the very start becomes
// the user's desktop folder; then the first "{Symbol}" and the first
// "{Timeframe}" (letter case ignored) become the values, made fit for a file
// name. None stays none.
std::optional<std::u16string> ReplacePlaceholders(platform::Shell& shell, const std::optional<std::u16string>& source,
                                                  const std::u16string& symbolName,
                                                  const std::u16string& timeframeName);

// The folder and the name with a backslash between them, unless the folder
// is empty or already ends with "\", "/" or ":".
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

}  // namespace zerka::capture
