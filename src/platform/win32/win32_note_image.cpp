#include "platform/win32/win32_note_image.h"

#include "core/error.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace zerka::win32 {

namespace {

// The most bytes one note's pixels may take: both the 24-bit image and the
// kept copy have to fit a 32-bit process beside everything else.
constexpr uint64_t kMaximumImageBytes = uint64_t{512} << 20;

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

platform::NotePixels PaintTextArea(HWND textBox, int width, int height) {
    if (width <= 0 || height <= 0) {
        throw InvalidOperationError("The note's text area of " + SizeText(width, height) + " pixels is empty.");
    }
    const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (pixelCount * 4 > kMaximumImageBytes) {
        throw InvalidOperationError("The note of " + SizeText(width, height) +
                                    " pixels is too large for the memory of this process.");
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap image(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!image || !bits) ThrowLastError("Creating the note image of " + SizeText(width, height) + " pixels");
    MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) ThrowLastError("Creating a drawing surface for the note image");
    {
        Selection selected(dc.Get(), image.Get());
        if (!selected) ThrowLastError("Selecting the note image");
        IntersectClipRect(dc.Get(), 0, 0, width, height);
        SendMessageW(textBox, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    }

    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    return PixelsFromRows(static_cast<const uint8_t*>(bits), stride, width, height);
}

platform::NotePixels PixelsFromRows(const uint8_t* rows, size_t stride, int width, int height) {
    platform::NotePixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    constexpr uint32_t kOpaque = 0xFF000000u;
    uint32_t* out = pixels.pixels.data();
    for (int y = 0; y < height; ++y, rows += stride) {
        const uint8_t* in = rows;
        int x = 0;
        // Four pixels from three little-endian words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
        for (; x + 4 <= width; x += 4, in += 12, out += 4) {
            uint32_t w0, w1, w2;
            std::memcpy(&w0, in, 4);
            std::memcpy(&w1, in + 4, 4);
            std::memcpy(&w2, in + 8, 4);
            out[0] = kOpaque | (w0 & 0xFFFFFFu);
            out[1] = kOpaque | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
            out[2] = kOpaque | (w1 >> 16) | ((w2 & 0xFFu) << 16);
            out[3] = kOpaque | (w2 >> 8);
        }
        for (; x < width; ++x, in += 3) {
            *out++ = kOpaque | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
        }
    }
    return pixels;
}

}  // namespace zerka::win32
