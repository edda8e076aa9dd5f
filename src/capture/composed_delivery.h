#pragma once
// The delivery of a run that joins its charts into one picture, stacked or
// in a grid, filled chart by chart as they are captured.

#include "capture/chart_delivery.h"
#include "capture/composing_canvas.h"
#include "core/image/png_writer.h"

#include <cstddef>

namespace zerka::capture {

class ComposedDelivery final : public ChartDelivery {
public:
    ComposedDelivery(CanvasLayout layout, size_t pictureCount, const image::PngOptions& png)
        : canvas_(layout, pictureCount), png_(png) {}

    image::Image Blank(int32_t width, int32_t height) override { return canvas_.Blank(width, height); }
    void ExpectCopy(int32_t, int32_t) override {}
    void Add(image::Image picture, bool) override { canvas_.Add(std::move(picture)); }
    // The joined picture as "<stem>.png" with its report, or on the
    // clipboard; nothing where no chart was captured, though the opening
    // step still runs.
    void Deliver(const ChartDeliveryContext& context) override;

private:
    ComposingCanvas canvas_;
    image::PngOptions png_;
};

}  // namespace zerka::capture
