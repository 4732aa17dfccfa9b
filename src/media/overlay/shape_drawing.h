// The walks that turn the tables' outlines, crossing lines, four-point regions, grids and text
// frames into filled blocks: one set of rules for every surface that the overlays are drawn on.
//
// A canvas has the members
//     using Colour = ...;
//     int64_t width, height;                                   // in the tables' coordinates
//     void FillBlock(Colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const;
// and fills the inclusive block, cut to itself, in the colour. Nothing here leaves the canvas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "media/overlay/plane_drawing.h"

// The colours of the region tools' shapes on one kind of canvas.
template <class Colour>
struct ShapeColours {
    Colour outline;  // outlines and four-point regions
    Colour line;     // crossing lines with their arrows
    Colour marker;   // the blocks at corners and ends
};

namespace shape_drawing {

inline constexpr int64_t kFixedOne = 1000;  // slanted lines walk in thousandths of a pixel
inline constexpr int64_t kMarkerReach = 6;  // columns either side; rows above
inline constexpr int64_t kMarkerBelow = 5;

// The offsets across a line that a thickness covers, inclusive.
struct Across {
    int64_t low;
    int64_t high;
};

// Cuts the inclusive block to a canvas of width x height; false when nothing of it is left.
inline bool ClipBlock(int64_t width, int64_t height, int64_t& left, int64_t& top, int64_t& right,
                      int64_t& bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min(right, width - 1);
    bottom = std::min(bottom, height - 1);
    return left <= right && top <= bottom;
}

inline Across AcrossOf(int thickness) {
    const int64_t t = thickness;
    return {-(t - t / 2), t / 2 - 1};
}

template <class Canvas>
void DrawSteep(const Canvas& canvas, typename Canvas::Colour colour, Across across, int64_t tx, int64_t ty,
               int64_t ux, int64_t uy) {
    // Only the rows inside the picture advance the column. A shallow line walks the transposed canvas.
    const int64_t step = (ux - tx) * kFixedOne / (uy - ty);
    const int64_t lastColumn = canvas.width * kFixedOne - kFixedOne;
    int64_t f = tx * kFixedOne;
    for (int64_t row = std::max<int64_t>(ty, 0), last = std::min(uy, canvas.height - 1); row <= last; ++row) {
        f += step;
        if (f < 0 || f > lastColumn) continue;
        const int64_t column = f / kFixedOne;
        canvas.FillBlock(colour, column + across.low, row, column + across.high, row);
    }
}

// The canvas with its rows and columns swapped, so that one walk serves steep and shallow lines.
template <class Canvas>
struct Transposed {
    using Colour = typename Canvas::Colour;
    const Canvas& canvas;
    int64_t width = canvas.height;
    int64_t height = canvas.width;

    void FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        canvas.FillBlock(colour, top, left, bottom, right);
    }
};

}  // namespace shape_drawing

// A line of the given thickness, centred a little up and left (see plane_drawing.h).
template <class Canvas>
void DrawLineOn(const Canvas& canvas, typename Canvas::Colour colour, int thickness, int64_t x1, int64_t y1,
                int64_t x2, int64_t y2) {
    using namespace shape_drawing;
    if (thickness < 1) return;
    const Across across = AcrossOf(thickness);
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 == x2) {
        if (y1 == y2) return;
        const int64_t top = y1 < y2 ? y1 : y2 + 1;
        const int64_t bottom = y1 < y2 ? y2 - 1 : y1;
        canvas.FillBlock(colour, x1 + across.low, top, x1 + across.high, bottom);
    } else if (x2 - x1 < (y2 > y1 ? y2 - y1 : y1 - y2)) {
        if (y1 < y2) {
            DrawSteep(canvas, colour, across, x1, y1, x2, y2);
        } else {
            DrawSteep(canvas, colour, across, x2, y2, x1, y1);
        }
    } else if (y1 == y2) {
        // Level: one block, as the walk over its columns would draw it.
        if (y1 >= 0 && y1 < canvas.height)
            canvas.FillBlock(colour, x1, y1 + across.low, x2, y1 + across.high);
    } else {
        DrawSteep(Transposed<Canvas>{canvas}, colour, across, y1, x1, y2, x2);
    }
}

template <class Canvas>
void DrawLineOn(const Canvas& canvas, typename Canvas::Colour colour, int thickness, Point from, Point to) {
    DrawLineOn(canvas, colour, thickness, from.x, from.y, to.x, to.y);
}

// The 13 x 12 block that marks a corner or an end.
template <class Canvas>
void DrawMarkerOn(const Canvas& canvas, typename Canvas::Colour colour, Point centre) {
    using namespace shape_drawing;
    canvas.FillBlock(colour, int64_t{centre.x} - kMarkerReach, int64_t{centre.y} - kMarkerReach,
                     int64_t{centre.x} + kMarkerReach, int64_t{centre.y} + kMarkerBelow);
}

// A frame of the given width around the box whose top left is the origin.
template <class Canvas>
void DrawFrameOn(const Canvas& canvas, typename Canvas::Colour colour, int frameWidth, Point origin,
                 int64_t width, int64_t height) {
    const int64_t left = origin.x;
    const int64_t top = origin.y;
    const int64_t right = left + width;
    const int64_t bottom = top + height;
    DrawLineOn(canvas, colour, frameWidth, left, top, right, top);
    DrawLineOn(canvas, colour, frameWidth, right, top, right, bottom);
    DrawLineOn(canvas, colour, frameWidth, right, bottom, left, bottom);
    DrawLineOn(canvas, colour, frameWidth, left, bottom, left, top);
}

// The current mode's shapes of the tables (outlines, crossing lines or four-point regions); their
// labels and texts are the canvas owner's.
template <class Canvas>
void DrawShapesOn(const Canvas& canvas, const OverlayTables& tables,
                  const ShapeColours<typename Canvas::Colour>& colours) {
    const auto thicknessOf = [&](bool selected) {
        return selected ? tables.widths.thick : tables.widths.thin;
    };
    switch (tables.drawMode) {
    case DRAW_OUTLINES:
    case DRAW_PLAIN_OUTLINES: {
        const int last = std::min<int>(tables.maxOutline, static_cast<int>(tables.outlines.size()) - 1);
        for (int i = 0; i <= last; ++i) {
            const auto& item = tables.outlines[i];
            if (!item.used) continue;
            const int thickness = thicknessOf(item.selected);
            for (size_t k = 0; k < item.points.size(); ++k) {
                DrawLineOn(canvas, colours.outline, thickness, item.points[k],
                           item.points[(k + 1) % item.points.size()]);
            }
            if (tables.drawMode != DRAW_OUTLINES) continue;
            for (const Point& corner : item.points) DrawMarkerOn(canvas, colours.marker, corner);
        }
        break;
    }
    case DRAW_LINES:
        for (const auto& item : tables.lines) {
            if (!item.used) continue;
            const int thickness = thicknessOf(item.selected);
            const int count = std::clamp<int>(item.count, 0, static_cast<int>(item.points.size()));
            for (int k = 0; k + 1 < count; ++k)
                DrawLineOn(canvas, colours.line, thickness, item.points[k], item.points[k + 1]);
            DrawMarkerOn(canvas, colours.marker, item.points[0]);
            // The far end of the line is the path's last point.
            if (count == kOneArrowPoints || count == kTwoArrowPoints)
                DrawMarkerOn(canvas, colours.marker, item.points[count - 1]);
        }
        break;
    case DRAW_QUADS:
        for (const auto& item : tables.polygons) {
            if (!item.used) continue;
            const int thickness = thicknessOf(item.selected);
            const int count = std::clamp<int>(item.count, 0, static_cast<int>(item.points.size()) - 1);
            for (int k = 0; k < count; ++k)
                DrawLineOn(canvas, colours.outline, thickness, item.points[k], item.points[k + 1]);
            for (int k = 0; k < count; ++k) DrawMarkerOn(canvas, colours.marker, item.points[k]);
        }
        break;
    default: break;
    }
}

// The selected boundary lines of a grid.
template <class Canvas>
void DrawGridOn(const Canvas& canvas, const GridOverlay& grid, typename Canvas::Colour colour,
                int thickness) {
    const auto draw = [&](const auto& lines, int first, int last, int cells) {
        if (first < 0) return;
        last = std::min({last, cells, kGridLineCount - 1});
        for (int k = first; k <= last; ++k) DrawLineOn(canvas, colour, thickness, lines[k].from, lines[k].to);
    };
    draw(grid.columnLines, grid.selection.columnFirst, grid.selection.columnLast, grid.columns);
    draw(grid.rowLines, grid.selection.rowFirst, grid.selection.rowLast, grid.rows);
}
