#pragma once
// Which point of a note's text area its position denotes, and the arithmetic
// between that point and the text area's top-left corner.

#include "platform/platform.h"

#include <cstdint>

namespace zerka::notes {

enum class TextBoxAnchor : int32_t {
    TopLeft = 0,
    MiddleLeft = 1,
    BottomLeft = 2,
    BottomCenter = 3,
    BottomRight = 4,
    MiddleRight = 5,
    TopRight = 6,
    TopCenter = 7,
    Center = 8,
};

// How far the anchor point lies right of and below the top-left corner of a
// width x height text area; values outside 0-8 lie at the corner itself.
platform::Point AnchorOffset(int32_t anchor, int32_t width, int32_t height);

// The two directions wrap in 32 bits, as the packed results do, so no input
// is out of range.
platform::Point TopLeftFromAnchorPoint(platform::Point anchorPoint, int32_t anchor, int32_t width, int32_t height);
platform::Point AnchorPointFromTopLeft(platform::Point topLeft, int32_t anchor, int32_t width, int32_t height);

}  // namespace zerka::notes
