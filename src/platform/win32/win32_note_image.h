#pragma once
// The text area of a note as its text box paints it.

#include "platform/platform.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace zerka::win32 {

// Lets `textBox` paint its client area into a 24-bit image of exactly
// width x height pixels with its top-left corner at (0, 0), and returns the
// pixels as opaque 0xFFRRGGBB values. Raises when the image cannot be made
// (too large for this process's memory among others).
platform::NotePixels PaintTextArea(HWND textBox, int width, int height);

// Rows of blue, green, red bytes, `stride` bytes apart, as opaque 0xFFRRGGBB
// values without gaps.
platform::NotePixels PixelsFromRows(const uint8_t* rows, size_t stride, int width, int height);

}  // namespace zerka::win32
