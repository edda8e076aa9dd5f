#pragma once
// The delivery of a run that saves or copies each chart on its own: the
// pictures are encoded as PNG on a worker while the next chart is captured.

#include "capture/background_png_encoder.h"
#include "capture/chart_delivery.h"
#include "core/image/png_writer.h"

#include <deque>

namespace zerka::capture {

class EachChartDelivery final : public ChartDelivery {
public:
    // `png.workers` are the ones the encoding spreads over.
    explicit EachChartDelivery(const image::PngOptions& png);

    image::Image Blank(int32_t width, int32_t height) override { return encoder_.Blank(width, height); }
    void ExpectCopy(int32_t width, int32_t height) override { encoder_.PrepareBlank(width, height); }
    void Add(image::Image picture, bool copyNext) override;
    // Each picture as "<stem>-<n>.png" with the report beside the last, or
    // each on the clipboard in turn.
    void Deliver(const ChartDeliveryContext& context) override;

private:
    void Save(const ChartDeliveryContext& context, const std::u16string& folder);
    void Copy(const ChartDeliveryContext& context);

    std::deque<image::Image> pictures_;  // read in place by the encoder
    BackgroundPngEncoder encoder_;       // after the pictures: it goes first
};

}  // namespace zerka::capture
