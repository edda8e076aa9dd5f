#include "notes/note_anchor.h"

namespace zerka::notes {

namespace {

int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

platform::Point AnchorOffset(int32_t anchor, int32_t width, int32_t height) {
    const int32_t halfWidth = width / 2;
    const int32_t halfHeight = height / 2;
    switch (static_cast<TextBoxAnchor>(anchor)) {
        case TextBoxAnchor::TopLeft: return {0, 0};
        case TextBoxAnchor::MiddleLeft: return {0, halfHeight};
        case TextBoxAnchor::BottomLeft: return {0, height};
        case TextBoxAnchor::BottomCenter: return {halfWidth, height};
        case TextBoxAnchor::BottomRight: return {width, height};
        case TextBoxAnchor::MiddleRight: return {width, halfHeight};
        case TextBoxAnchor::TopRight: return {width, 0};
        case TextBoxAnchor::TopCenter: return {halfWidth, 0};
        case TextBoxAnchor::Center: return {halfWidth, halfHeight};
    }
    return {0, 0};
}

platform::Point TopLeftFromAnchorPoint(platform::Point anchorPoint, int32_t anchor, int32_t width, int32_t height) {
    const platform::Point offset = AnchorOffset(anchor, width, height);
    return {WrappingSubtract(anchorPoint.x, offset.x), WrappingSubtract(anchorPoint.y, offset.y)};
}

platform::Point AnchorPointFromTopLeft(platform::Point topLeft, int32_t anchor, int32_t width, int32_t height) {
    const platform::Point offset = AnchorOffset(anchor, width, height);
    return {WrappingAdd(topLeft.x, offset.x), WrappingAdd(topLeft.y, offset.y)};
}

}  // namespace zerka::notes
