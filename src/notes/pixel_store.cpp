#include "notes/pixel_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zerka::notes {

std::optional<uint32_t> TransparentKeyColour(int32_t key) {
    const uint32_t bits = static_cast<uint32_t>(key);
    if ((bits >> 24) == 0) return std::nullopt;
    const uint32_t red = bits & 0xFF;
    const uint32_t green = (bits >> 8) & 0xFF;
    const uint32_t blue = (bits >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

void PixelStore::Replace(platform::NotePixels&& image) {
    std::vector<uint32_t> pixels = std::move(image.pixels);
    std::optional<std::vector<uint32_t>> previous;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        previous = std::move(pixels_);
        pixels_ = std::move(pixels);
    }
    // `previous` is freed here, outside the lock.
}

bool PixelStore::CopyOut(uint32_t* buffer, int32_t capacity, bool emptyAfter, std::optional<uint32_t> key) {
    std::optional<std::vector<uint32_t>> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!pixels_) return false;
        const std::vector<uint32_t>& pixels = *pixels_;
        const size_t count = capacity > 0 ? std::min(pixels.size(), static_cast<size_t>(capacity)) : 0;
        if (key) {
            // One pass: the caller's buffer is written once, keyed as it goes.
            const uint32_t keyColour = *key;
            const uint32_t cleared = keyColour & 0x00FFFFFFu;
            const uint32_t* from = pixels.data();
            for (size_t i = 0; i < count; ++i) buffer[i] = from[i] == keyColour ? cleared : from[i];
        } else if (count > 0) {
            std::memcpy(buffer, pixels.data(), count * sizeof(uint32_t));
        }
        if (emptyAfter) dropped = std::exchange(pixels_, std::nullopt);
    }
    return true;
}

bool PixelStore::IsEmpty() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !pixels_.has_value();
}

}  // namespace zerka::notes
