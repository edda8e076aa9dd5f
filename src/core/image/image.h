#pragma once
// An owning 32-bit picture: one 0xAARRGGBB value per pixel, rows top-down,
// no padding between rows.

#include "core/image/zeroed_allocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace zerka::image {

class Image {
public:
    Image() = default;
    // A width x height picture, every pixel `fill`. Negative sizes read as 0.
    Image(int32_t width, int32_t height, uint32_t fill = 0)
        : width_(width > 0 ? width : 0),
          height_(height > 0 ? height : 0),
          pixels_(CheckedPixelCount(width_, height_)) {
        if (fill != 0) std::fill(pixels_.begin(), pixels_.end(), fill);
    }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }

    uint32_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const uint32_t* Row(int32_t y) const {
        return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    }
    uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

    uint32_t* Data() { return pixels_.data(); }
    const uint32_t* Data() const { return pixels_.data(); }
    size_t PixelCount() const { return pixels_.size(); }

private:
    // width x height, refused as an allocation failure where size_t would wrap
    // (a 32-bit process asked for a huge canvas).
    static size_t CheckedPixelCount(int32_t width, int32_t height) {
        const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        if (count > SIZE_MAX / sizeof(uint32_t)) throw std::bad_alloc();
        return static_cast<size_t>(count);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t, ZeroedAllocator<uint32_t>> pixels_;
};

inline constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace zerka::image
