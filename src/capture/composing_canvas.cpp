#include "capture/composing_canvas.h"

#include "core/image/composition.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace zerka::capture {

ComposingCanvas::ComposingCanvas(CanvasLayout layout, size_t pictureCount)
    : layout_(layout),
      pictureCount_(pictureCount),
      columns_(layout == CanvasLayout::Grid ? static_cast<size_t>(image::GridColumns(pictureCount)) : 1) {}

image::Image ComposingCanvas::Blank(int32_t width, int32_t height) {
    if (spare_.Width() == width && spare_.Height() == height && !spare_.Empty()) return std::move(spare_);
    spare_ = image::Image();  // first: its memory may serve the new one
    return image::Image(width, height);
}

void ComposingCanvas::Add(image::Image picture) {
    if (placing_ && Place(picture)) {
        spare_ = std::move(picture);
        return;
    }
    if (placing_) TakeBackOffCanvas();
    pictures_.push_back(std::move(picture));
}

// The first picture sets the cells' size; a canvas too large for an Image, or
// for the memory left, is left to the joining at the end, which reports it.
bool ComposingCanvas::Place(const image::Image& picture) {
    if (picture.Empty()) return false;
    if (placed_ == 0) {
        const size_t rows = (pictureCount_ + columns_ - 1) / columns_;
        const int64_t width = int64_t{picture.Width()} * static_cast<int64_t>(columns_);
        const int64_t height = int64_t{picture.Height()} * static_cast<int64_t>(rows);
        constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
        if (pictureCount_ == 0 || width > kLimit || height > kLimit) return false;
        try {
            canvas_.emplace(static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        cellWidth_ = picture.Width();
        cellHeight_ = picture.Height();
    }
    if (placed_ == pictureCount_ || picture.Width() != cellWidth_ || picture.Height() != cellHeight_) return false;
    image::Blit(*canvas_, picture, static_cast<int32_t>(placed_ % columns_) * cellWidth_,
                static_cast<int32_t>(placed_ / columns_) * cellHeight_);
    ++placed_;
    return true;
}

void ComposingCanvas::TakeBackOffCanvas() {
    placing_ = false;
    spare_ = image::Image();
    for (size_t i = 0; i < placed_; ++i) {
        image::Image picture(cellWidth_, cellHeight_);
        const int32_t left = static_cast<int32_t>(i % columns_) * cellWidth_;
        const int32_t top = static_cast<int32_t>(i / columns_) * cellHeight_;
        for (int32_t y = 0; y < cellHeight_; ++y) {
            std::memcpy(picture.Row(y), canvas_->Row(top + y) + left,
                        static_cast<size_t>(cellWidth_) * sizeof(uint32_t));
        }
        pictures_.push_back(std::move(picture));
    }
    canvas_.reset();
    placed_ = 0;
}

image::Image ComposingCanvas::Finish() {
    spare_ = image::Image();
    if (placing_ && placed_ == pictureCount_ && canvas_) {
        image::Image canvas = std::move(*canvas_);
        canvas_.reset();
        return canvas;
    }
    if (placing_) TakeBackOffCanvas();
    return Join();
}

image::Image ComposingCanvas::Join() const {
    return layout_ == CanvasLayout::Grid ? image::ComposeGrid(pictures_) : image::StackVertically(pictures_);
}

}  // namespace zerka::capture
