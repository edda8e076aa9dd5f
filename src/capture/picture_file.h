#pragma once
// A chart's picture from the BMP file the terminal renders the chart into,
// in place of a copy of the screen: no window of the chart is touched.

#include "core/image/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace zerka::capture {

// Waits, dispatching the thread's messages, until the file stands under
// `path`, holds all its header declares and no program writes it, for at
// most `waitMs`; then reads it. Never changes or deletes the file. Raises an
// error that names the file and says what is wrong with it.
image::Image ReadPictureFile(const platform::Services& services, const std::u16string& path, uint32_t waitMs);

}  // namespace zerka::capture
