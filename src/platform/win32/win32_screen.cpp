#include "platform/win32/win32_screen.h"

#include "core/image/image.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"

#include <algorithm>

namespace zerka::win32 {

namespace {

bool RunsUnderWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// How many rows one read of the screen takes.
// NOTE: Under Wine each read is one X request whose reply comes through a
// socket, and large replies cost more per pixel: seen with Xvfb, a 1600 x 1000
// block took about 16 ms read whole and about 10 ms read in bands, which also
// spares a full-size section. A 1920 x 1080 chart read in bands of 256 KB took
// about 6 ms against 7.5 ms in bands of 96 KB (more requests) and 13 ms in
// bands of 768 KB. Windows reads it whole.
int32_t BandRows(int32_t width, int32_t height) {
    if (!RunsUnderWine()) return height;
    constexpr int32_t kBandBytes = 256 * 1024;
    return std::max(1, std::min(height, kBandBytes / (width * 4)));
}

}  // namespace

void Win32Screen::Copy(image::Image& target, platform::Point origin, int32_t width, int32_t height) {
    width = std::min(width, target.Width());
    height = std::min(height, target.Height());
    if (width <= 0 || height <= 0) return;

    WindowDc screen(nullptr);
    if (!screen) ThrowLastError("Opening the screen for the copy");
    MemoryDc memory(CreateCompatibleDC(screen.Get()));
    if (!memory) ThrowLastError("Creating a drawing surface for the screen copy");

    // A top-down 32-bit section has the rows of the Image, so each row is one copy.
    const int32_t bandRows = BandRows(width, height);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -bandRows;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap section(CreateDIBSection(memory.Get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) ThrowLastError("Creating a bitmap for the screen copy");
    Selection selected(memory.Get(), section.Get());
    if (!selected) ThrowLastError("Selecting the bitmap for the screen copy");

    const auto* source = static_cast<const uint32_t*>(bits);
    for (int32_t top = 0; top < height; top += bandRows) {
        const int32_t rows = std::min(bandRows, height - top);
        if (!BitBlt(memory.Get(), 0, 0, width, rows, screen.Get(), origin.x, origin.y + top, SRCCOPY)) {
            ThrowLastError("Copying the screen");
        }
        GdiFlush();
        for (int32_t y = 0; y < rows; ++y) {
            const uint32_t* from = source + static_cast<size_t>(y) * static_cast<size_t>(width);
            uint32_t* to = target.Row(top + y);
            // The screen leaves the fourth byte undefined; the picture is opaque.
            for (int32_t x = 0; x < width; ++x) to[x] = from[x] | image::kOpaque;
        }
    }
}

}  // namespace zerka::win32
