// Where a block of text stands on a canvas: moved back in from the right and bottom edges, but
// never before the left and top ones, so that a block larger than the canvas starts at its corner
// and is cut at the far edges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "media/overlay/plane_drawing.h"

inline constexpr int kBytesPerTextPixel = 4;

// The top-left corner for a block of width x height on a canvas of that size.
inline Point KeepBlockInside(Point at, int64_t width, int64_t height, int64_t canvasWidth,
                             int64_t canvasHeight) {
    const int64_t x = std::max<int64_t>(std::min<int64_t>(at.x, canvasWidth - width), 0);
    const int64_t y = std::max<int64_t>(std::min<int64_t>(at.y, canvasHeight - height), 0);
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

struct TextPlacement {
    Point origin;
    int64_t rows = 0;  // of the slot that the canvas holds from the origin
    int64_t columns = 0;
    uint64_t rowBytes = 0;  // of the slot's bitmap
};

// Empty for a slot of no size, or one whose bits do not hold width x height pixels.
inline std::optional<TextPlacement> PlaceTextSlot(const TextSlot& slot, int64_t canvasWidth,
                                                  int64_t canvasHeight) {
    if (slot.width <= 0 || slot.height <= 0) return {};
    const uint64_t rowBytes = static_cast<uint64_t>(slot.width) * kBytesPerTextPixel;
    if (slot.bits.size() / rowBytes < static_cast<uint64_t>(slot.height)) return {};
    const Point origin =
        KeepBlockInside({slot.x, slot.y}, slot.width, slot.height, canvasWidth, canvasHeight);
    return TextPlacement{.origin = origin,
                         .rows = std::min<int64_t>(slot.height, canvasHeight - origin.y),
                         .columns = std::min<int64_t>(slot.width, canvasWidth - origin.x),
                         .rowBytes = rowBytes};
}
