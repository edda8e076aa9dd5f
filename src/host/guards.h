#pragma once
// The three places where errors stop being exceptions: the dispatcher's
// plain box, the silent -1 of the utility commands, and a command phase's
// failure box.

#include "host/error_report.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zerka::host {

inline constexpr std::u16string_view kBoxCaption = u"Zerka";

// The body's result; on an error, its description in a plain box and -1.
template <typename Body>
int32_t GuardWithPlainBox(platform::MessageBoxes& boxes, Body&& body) noexcept {
    try {
        try {
            return body();
        } catch (...) {
            boxes.ShowPlain(DescribeCurrentException());
            return -1;
        }
    } catch (...) {
        // The report itself failed (no memory for the text, no window): the
        // caller still learns of the failure.
        return -1;
    }
}

// The body's result, or -1 on any error, with nothing shown.
template <typename Body>
int32_t GuardSilently(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return -1;
    }
}

// Runs one phase of a command. On an error shows `failureText` followed by
// the error's own message in a "Zerka" box with the warning icon, owned by
// `owner`, and gives false. The box is shown while the caller's state is
// still held, so callers release what they must before or after as their
// rules say.
template <typename Body>
bool GuardPhase(platform::MessageBoxes& boxes, std::u16string_view failureText, platform::WindowHandle owner,
                Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        boxes.Show(std::u16string(failureText) + CurrentExceptionMessage(), std::u16string(kBoxCaption),
                   platform::MessageIcon::Warning, owner);
        return false;
    }
}

}  // namespace zerka::host
