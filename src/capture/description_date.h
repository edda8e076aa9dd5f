#pragma once
// The date a capture writes into its descriptions, chosen once per command.

#include "core/culture/culture.h"
#include "core/date_time.h"
#include "platform/platform.h"
#include "settings/capture_settings.h"

#include <optional>
#include <string>

namespace zerka::capture {

// The visible range's single day formatted with `datePattern` (the general
// date-and-time form when absent), or the day the user picks in the date
// picker when the range spans several days; none when the user declines.
// After a choice the thread sleeps 1000 ms so the picker has left the screen
// before anything is copied from it. Raises ArgumentError when the range
// starts on a later day than it ends.
std::optional<std::u16string> ChooseDescriptionDate(platform::Dialogs& dialogs, platform::MessagePump& pump,
                                                    const DateTime& rangeStart, const DateTime& rangeEnd,
                                                    const DateTime& defaultSelection,
                                                    const std::optional<std::u16string>& datePattern,
                                                    const Culture& culture);

// The date a capture command prints: empty when the setting wants no
// description, none when the user declined the choice.
std::optional<std::u16string> DescriptionDateFor(const platform::Services& services,
                                                 const settings::CaptureSettingCommon& setting,
                                                 const std::optional<std::u16string>& datePattern,
                                                 const Culture& culture);

}  // namespace zerka::capture
