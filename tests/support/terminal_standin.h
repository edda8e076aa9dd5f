#pragma once
// A stand-in for the terminal's windows: a top-level frame > MDI client > one
// chart frame (MDI child) per chart > one drawing area each. The drawing areas
// paint content a test knows pixel for pixel, or a realistic chart. Everything
// lives on the thread that built the stand-in; a capture command dispatches its
// messages while it waits, as it does the terminal's.

#include "chart_spec.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zerka::e2e {

// Charts of noise, each of its own, so every picture costs its full size.
std::vector<ChartSpec> NoiseCharts(size_t count);

// One keystroke message as a window received it, with the pointer position at
// that moment.
struct KeyMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT cursor{};
};

// What the stand-in's renderer does wrong when asked, as a terminal might.
enum class RenderingFault {
    None,
    Late,           // written kLateRenderingMs after the request
    CutShort,       // the writer stops after 4096 bytes and closes the file
    Never,          // nothing is written
    RefusedFormat,  // a 16-bit BMP, which the DLL does not read
};
inline constexpr UINT kLateRenderingMs = 300;

// The chart's look drawn at `size` as the terminal renders a chart for a
// screenshot: a 24-bit bottom-up BMP file with a BITMAPINFOHEADER, or a
// 16-bit one (5 bits each of red, green and blue) when asked. Needs no
// window; empty when no bitmap could be made.
std::vector<uint8_t> RenderChartBmp(const ChartSpec& spec, SIZE size, WORD bitsPerPixel = 24);

struct StandinWindows;

class TerminalStandin {
public:
    // mdiClientSize is the client area of the MDI client, which is also what the
    // drawing area of a maximised chart covers. Charts start in the normal state,
    // tiled over the MDI client. Charts that paint from a ready bitmap have it
    // drawn for both their normal and their maximised size before this returns.
    TerminalStandin(const std::vector<ChartSpec>& charts, SIZE mdiClientSize);
    ~TerminalStandin();
    TerminalStandin(const TerminalStandin&) = delete;
    TerminalStandin& operator=(const TerminalStandin&) = delete;

    HWND Frame() const;
    HWND MdiClient() const;
    size_t ChartCount() const;
    HWND ChartFrame(size_t chart) const;
    HWND DrawingArea(size_t chart) const;
    const ChartSpec& Spec(size_t chart) const;
    SIZE MdiClientSize() const;

    // A handle as the documents write it: the decimal value of the handle.
    static std::wstring HandleText(HWND window);

    const std::vector<KeyMessage>& DrawingAreaKeys(size_t chart) const;
    const std::vector<KeyMessage>& ChartFrameKeys(size_t chart) const;
    const std::vector<KeyMessage>& FrameKeys() const;
    void ClearKeys();

    // The colour (0x00RRGGBB) that a drawing area of the given client size shows
    // at (x, y) in one of the known looks; not meaningful for Candles.
    static uint32_t KnownPixel(const ChartSpec& spec, int x, int y, SIZE area);

    // Dispatches every message waiting for this thread, then paints what is due.
    static void PumpMessages();

    // Destroys the chart's frame once this thread has dispatched messages for the
    // given time, e.g. while a capture waits.
    void DestroyChartAfter(size_t chart, UINT milliseconds);

    // Queues a screenshot of the chart into a BMP file at `path`, as the
    // terminal does: the chart's drawing area writes it when this thread
    // dispatches its messages, the header and half the pixels at the first
    // tick and the rest at the next, holding the file open for writing in
    // between. The chart's windows are left as they are.
    void QueueScreenShot(size_t chart, const std::wstring& path, SIZE size,
                         RenderingFault fault = RenderingFault::None);
    // Screenshots queued and not yet written to their end.
    size_t PendingScreenShots() const;

    // Size and position messages a chart's frame has received (WM_SIZE,
    // WM_MOVE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED) since the last call
    // of ClearPlacementMessages.
    size_t ChartFramePlacementMessages(size_t chart) const;
    void ClearPlacementMessages();

private:
    // Kept apart so the window procedures reach it through GWLP_USERDATA.
    std::unique_ptr<StandinWindows> windows_;
};

}  // namespace zerka::e2e
