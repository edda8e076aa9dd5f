#include "core/image/composition.h"

#include "core/error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace zerka::image {
namespace {

// Sizes are summed in 64 bits, so a canvas too large for an Image is refused
// instead of wrapping around.
Image TransparentCanvas(int64_t width, int64_t height) {
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    if (width > kLimit || height > kLimit) {
        throw ArgumentError("The joined picture would be too large: " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels.");
    }
    return Image(static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
}

struct GridRow {
    size_t first = 0;
    size_t count = 0;
    int64_t width = 0;
    int64_t height = 0;
};

}  // namespace

int GridColumns(size_t pictureCount) {
    if (pictureCount <= 1) return 1;
    if (pictureCount <= 4) return 2;
    return 3;
}

Image StackVertically(const std::vector<Image>& pictures) {
    int64_t width = 0;
    int64_t height = 0;
    for (const Image& picture : pictures) {
        width = std::max<int64_t>(width, picture.Width());
        height += picture.Height();
    }
    if (width == 0 || height == 0) return Image();

    Image canvas = TransparentCanvas(width, height);
    int32_t y = 0;
    for (const Image& picture : pictures) {
        Blit(canvas, picture, 0, y);
        y += picture.Height();
    }
    return canvas;
}

Image ComposeGrid(const std::vector<Image>& pictures) {
    const size_t columns = static_cast<size_t>(GridColumns(pictures.size()));
    std::vector<GridRow> rows;
    for (size_t first = 0; first < pictures.size(); first += columns) {
        GridRow row;
        row.first = first;
        row.count = std::min(columns, pictures.size() - first);
        for (size_t i = first; i < first + row.count; ++i) {
            row.width += pictures[i].Width();
            row.height = std::max<int64_t>(row.height, pictures[i].Height());
        }
        rows.push_back(row);
    }
    // A shorter last row only counts when it holds something to see.
    if (!rows.empty() && rows.back().count < columns && (rows.back().width == 0 || rows.back().height == 0)) {
        rows.pop_back();
    }

    int64_t width = 0;
    int64_t height = 0;
    for (const GridRow& row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    if (width == 0 || height == 0) return Image();

    Image canvas = TransparentCanvas(width, height);
    int32_t y = 0;
    for (const GridRow& row : rows) {
        int32_t x = 0;
        for (size_t i = row.first; i < row.first + row.count; ++i) {
            Blit(canvas, pictures[i], x, y);
            x += pictures[i].Width();
        }
        y += static_cast<int32_t>(row.height);
    }
    return canvas;
}

void Blit(Image& target, const Image& source, int32_t x, int32_t y) {
    const int64_t left = std::max<int64_t>(0, x);
    const int64_t right = std::min<int64_t>(target.Width(), int64_t{x} + source.Width());
    const int64_t top = std::max<int64_t>(0, y);
    const int64_t bottom = std::min<int64_t>(target.Height(), int64_t{y} + source.Height());
    if (left >= right || top >= bottom) return;

    const size_t bytes = static_cast<size_t>(right - left) * sizeof(uint32_t);
    const int32_t sourceLeft = static_cast<int32_t>(left - x);
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* from = source.Row(static_cast<int32_t>(row - y)) + sourceLeft;
        std::memcpy(target.Row(static_cast<int32_t>(row)) + left, from, bytes);
    }
}

}  // namespace zerka::image
