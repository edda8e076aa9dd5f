#pragma once
// The two capture settings documents: ChartCaptureSetting (several charts,
// each a Target) and MetatraderCaptureSetting (one terminal window).

#include "core/culture/culture.h"
#include "core/window_handle.h"
#include "settings/records.h"
#include "settings/save_mode.h"
#include "settings/save_target.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerka::settings {

// An opaque colour, 0xAARRGGBB with AA = 0xFF.
using Colour = uint32_t;

struct ReadOptions {
    Culture culture;                                        // for the regional number readers of the records
    int pointerBits = static_cast<int>(sizeof(void*) * 8);  // window handles must fit
};

// What both documents say about the description line, the delivery and the
// report, read by the same rules from the same attributes.
struct CaptureSettingCommon {
    std::u16string ChartDescriptionFontName;
    float ChartDescriptionFontSize = 36;
    Colour ChartDescriptionColor = 0xFF000000;
    bool PrintDescription = false;
    DateTime ChartViewportStart;
    DateTime ChartViewportEnd;
    DateTime DefaultChartViewTime;
    std::optional<std::u16string> SaveFolder;  // none: the clipboard
    bool ClipboardHorizontal = false;
    std::u16string FileNameBase;
    bool OpenImageAfterCapture = false;
    std::u16string ImageAppPath;
    std::u16string TextAppPath;
    uint32_t CaptureTextOnlyLongerThan = 2;
    bool ShowImageCopiedToClipboardMessage = true;
    DateTime CursorTime;
    // False: every PNG in RGBA, for tools that expect four channels; true:
    // in the smallest exact form (palette, RGB or RGBA).
    bool PngColourReduction = true;
};

struct ChartCaptureSetting : CaptureSettingCommon {
    struct Target {
        std::u16string Symbol;
        std::u16string TimeframeText;
        WindowHandle Window = 0;
        Colour Background = 0xFF000000;
        double ChartAreaHeight = 1;
        // The BMP file the terminal renders this chart into; empty: the
        // chart is copied from the screen.
        std::u16string PictureFile;
        std::vector<ChartText> Texts;

        // None when the element is not named "Target".
        static std::optional<Target> FromXml(const XmlElement& element, const ReadOptions& options);
    };

    std::vector<Target> Targets;
    settings::SaveMode SaveMode = settings::SaveMode::OneFilePerChart;
    uint32_t WaitAfterChartSizeChanged = 0;
    uint32_t PictureFileWait = 10000;  // milliseconds, for each Target's picture file
    bool ForceRedrawAfterChartSizeChanged = true;
    std::vector<TradeRecord> Trades;

    // None when the root is not named "ChartCaptureSetting"; raises for the
    // first unreadable strict value, in reading order.
    static std::optional<ChartCaptureSetting> FromXml(const XmlElement& element, const ReadOptions& options);
};

struct TerminalCaptureSetting : CaptureSettingCommon {
    WindowHandle Window = 0;
    WindowHandle ChartDescriptionWindow = 0;
    Colour Background = 0xFF000000;
    double ChartAreaHeight = 1;
    std::vector<TradeRecord> Trades;
    std::vector<ChartText> Texts;
    std::u16string Symbol;

    // None when the root is not named "MetatraderCaptureSetting".
    static std::optional<TerminalCaptureSetting> FromXml(const XmlElement& element, const ReadOptions& options);
};

}  // namespace zerka::settings
