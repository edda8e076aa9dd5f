#pragma once
// What the capture commands tell the user when a phase fails; the error's
// own message follows each text.

#include <string_view>

namespace zerka::capture {

inline constexpr std::u16string_view kCaptureFailureText =
    u"Failed to capture the charts.\r\n"
    u"チャートをキャプチャできませんでした。\r\n";

// The chart capture's text has one line end between the two languages, the
// terminal capture's an empty line.
inline constexpr std::u16string_view kChartSaveFailureText =
    u"Failed to save the capture to the file.\r\n"
    u"チャートをファイルに保存できませんでした。\r\n";
inline constexpr std::u16string_view kTerminalSaveFailureText =
    u"Failed to save the capture to the file.\r\n\r\n"
    u"チャートをファイルに保存できませんでした。\r\n";

}  // namespace zerka::capture
