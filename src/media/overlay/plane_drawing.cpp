#include "media/overlay/plane_drawing.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int64_t kFixedOne = 1000;  // slanted lines walk in thousandths of a pixel
constexpr int64_t kMarkerReach = 6;  // columns either side; rows above
constexpr int64_t kMarkerBelow = 5;
constexpr int kBytesPerTextPixel = 4;

constexpr int kVideoWidthPerThinPixel = 640;
constexpr int kMinThinWidth = 3;
constexpr int kVideoWidthPerWeightStep = 480;
constexpr int kMinWeightSteps = 4;
constexpr int kMaxWeightSteps = 9;
constexpr int kWeightStep = 100;

// The planes as far as their spans reach. Chroma rows are half a stride long, so with an odd
// stride the last luma column has no chroma.
struct Canvas {
    std::span<uint8_t> y, cb, cr;
    int64_t width = 0;
    int64_t height = 0;
    int64_t chromaWidth = 0;
    int64_t chromaSize = 0;

    explicit Canvas(const Yv12Planes& planes) : y(planes.y), cb(planes.cb), cr(planes.cr) {
        if (planes.stride <= 0 || planes.rows <= 0) return;
        width = planes.stride;
        height = std::min<int64_t>(planes.rows, static_cast<int64_t>(y.size()) / width);
        chromaWidth = width / 2;
        chromaSize = static_cast<int64_t>(std::min(cb.size(), cr.size()));
    }
};

uint8_t LumaOf(PackedYuv colour) { return static_cast<uint8_t>(colour); }
uint8_t CbOf(PackedYuv colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t CrOf(PackedYuv colour) { return static_cast<uint8_t>(colour >> 16); }

// The inclusive block of columns left .. right and rows top .. bottom, cut to the canvas.
void FillBlock(const Canvas& canvas, PackedYuv colour, int64_t left, int64_t top, int64_t right,
               int64_t bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min(right, canvas.width - 1);
    bottom = std::min(bottom, canvas.height - 1);
    if (left > right || top > bottom) return;
    const int64_t chromaLeft = left / 2;
    const int64_t chromaRight = std::min(right / 2, canvas.chromaWidth - 1);
    for (int64_t row = top; row <= bottom; ++row) {
        std::fill_n(canvas.y.begin() + (row * canvas.width + left), right - left + 1, LumaOf(colour));
        const int64_t base = row / 2 * canvas.chromaWidth;
        const int64_t begin = base + chromaLeft;
        const int64_t end = std::min(base + chromaRight + 1, canvas.chromaSize);
        if (begin >= end) continue;
        std::fill(canvas.cb.begin() + begin, canvas.cb.begin() + end, CbOf(colour));
        std::fill(canvas.cr.begin() + begin, canvas.cr.begin() + end, CrOf(colour));
    }
}

// The offsets across a line that a thickness covers, inclusive.
struct Across {
    int64_t low;
    int64_t high;
};

Across AcrossOf(int thickness) {
    const int64_t t = thickness;
    return {-(t - t / 2), t / 2 - 1};
}

void DrawSteep(const Canvas& canvas, PackedYuv colour, Across across, int64_t tx, int64_t ty, int64_t ux,
               int64_t uy) {
    // Only the rows inside the picture advance the column.
    const int64_t step = (ux - tx) * kFixedOne / (uy - ty);
    const int64_t lastColumn = canvas.width * kFixedOne - kFixedOne;
    int64_t f = tx * kFixedOne;
    for (int64_t row = std::max<int64_t>(ty, 0), last = std::min(uy, canvas.height - 1); row <= last; ++row) {
        f += step;
        if (f < 0 || f > lastColumn) continue;
        const int64_t column = f / kFixedOne;
        FillBlock(canvas, colour, column + across.low, row, column + across.high, row);
    }
}

void DrawShallow(const Canvas& canvas, PackedYuv colour, Across across, int64_t ax, int64_t ay, int64_t bx,
                 int64_t by) {
    // Only the columns inside the picture advance the row.
    const int64_t step = (by - ay) * kFixedOne / (bx - ax);
    const int64_t lastRow = canvas.height * kFixedOne - kFixedOne;
    int64_t g = ay * kFixedOne;
    for (int64_t column = std::max<int64_t>(ax, 0), last = std::min(bx, canvas.width - 1); column <= last;
         ++column) {
        g += step;
        if (g < 0 || g > lastRow) continue;
        const int64_t row = g / kFixedOne;
        FillBlock(canvas, colour, column, row + across.low, column, row + across.high);
    }
}

void DrawLineOn(const Canvas& canvas, PackedYuv colour, int thickness, int64_t x1, int64_t y1, int64_t x2,
                int64_t y2) {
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
        FillBlock(canvas, colour, x1 + across.low, top, x1 + across.high, bottom);
    } else if (x2 - x1 < (y2 > y1 ? y2 - y1 : y1 - y2)) {
        if (y1 < y2) {
            DrawSteep(canvas, colour, across, x1, y1, x2, y2);
        } else {
            DrawSteep(canvas, colour, across, x2, y2, x1, y1);
        }
    } else if (y1 == y2) {
        // Level: one block, as the walk over its columns would draw it.
        if (y1 >= 0 && y1 < canvas.height)
            FillBlock(canvas, colour, x1, y1 + across.low, x2, y1 + across.high);
    } else {
        DrawShallow(canvas, colour, across, x1, y1, x2, y2);
    }
}

void DrawLineOn(const Canvas& canvas, PackedYuv colour, int thickness, Point from, Point to) {
    DrawLineOn(canvas, colour, thickness, from.x, from.y, to.x, to.y);
}

void DrawMarkerOn(const Canvas& canvas, Point centre) {
    FillBlock(canvas, kOutlineColour, int64_t{centre.x} - kMarkerReach, int64_t{centre.y} - kMarkerReach,
              int64_t{centre.x} + kMarkerReach, int64_t{centre.y} + kMarkerBelow);
}

std::optional<Point> BlendTextOn(const Canvas& canvas, const TextSlot& slot) {
    if (slot.width <= 0 || slot.height <= 0) return {};
    const uint64_t rowBytes = static_cast<uint64_t>(slot.width) * kBytesPerTextPixel;
    if (slot.bits.size() / rowBytes < static_cast<uint64_t>(slot.height)) return {};
    const int64_t x0 = std::max<int64_t>(std::min<int64_t>(slot.x, canvas.width - slot.width), 0);
    const int64_t y0 = std::max<int64_t>(std::min<int64_t>(slot.y, canvas.height - slot.height), 0);
    const int64_t rows = std::min<int64_t>(slot.height, canvas.height - y0);
    const int64_t columns = std::min<int64_t>(slot.width, canvas.width - x0);
    // The block is inside the canvas already, so each pixel is written without another cut.
    const uint8_t luma = LumaOf(kTextColour);
    const uint8_t cb = CbOf(kTextColour);
    const uint8_t cr = CrOf(kTextColour);
    for (int64_t i = 0; i < rows; ++i) {
        // The bitmap's last row is the text's top.
        const uint8_t* source = slot.bits.data() + static_cast<uint64_t>(slot.height - 1 - i) * rowBytes;
        const int64_t row = y0 + i;
        uint8_t* lumaRow = canvas.y.data() + row * canvas.width + x0;
        const int64_t chromaBase = row / 2 * canvas.chromaWidth;
        for (int64_t j = 0; j < columns; ++j, source += kBytesPerTextPixel) {
            if (*source == 0) continue;
            lumaRow[j] = luma;
            const int64_t column = (x0 + j) / 2;
            const int64_t chroma = chromaBase + column;
            if (column >= canvas.chromaWidth || chroma >= canvas.chromaSize) continue;
            canvas.cb[chroma] = cb;
            canvas.cr[chroma] = cr;
        }
    }
    return Point{static_cast<int32_t>(x0), static_cast<int32_t>(y0)};
}

void FrameText(const Canvas& canvas, Point origin, const TextSlot& slot) {
    const int64_t left = origin.x;
    const int64_t top = origin.y;
    const int64_t right = left + slot.width;
    const int64_t bottom = top + slot.height;
    DrawLineOn(canvas, kTextColour, kTextFrameWidth, left, top, right, top);
    DrawLineOn(canvas, kTextColour, kTextFrameWidth, right, top, right, bottom);
    DrawLineOn(canvas, kTextColour, kTextFrameWidth, right, bottom, left, bottom);
    DrawLineOn(canvas, kTextColour, kTextFrameWidth, left, bottom, left, top);
}

int ThicknessOf(bool selected, const LineWidths& widths) { return selected ? widths.thick : widths.thin; }

void DrawOutlines(const Canvas& canvas, const OverlayTables& tables, bool markers) {
    const int last = std::min(tables.maxOutline, kRegionTableSize - 1);
    for (int i = 0; i <= last; ++i) {
        const OutlineItem& item = tables.outlines[i];
        if (!item.used) continue;
        const int thickness = ThicknessOf(item.selected, tables.widths);
        for (size_t k = 0; k < item.points.size(); ++k) {
            DrawLineOn(canvas, kOutlineColour, thickness, item.points[k],
                       item.points[(k + 1) % item.points.size()]);
        }
        if (!markers) continue;
        for (const Point& corner : item.points) DrawMarkerOn(canvas, corner);
    }
}

void DrawCrossingLines(const Canvas& canvas, const OverlayTables& tables) {
    for (const PolylineItem& item : tables.lines) {
        if (!item.used) continue;
        const int thickness = ThicknessOf(item.selected, tables.widths);
        const int count = std::clamp<int>(item.count, 0, kTwoArrowPoints);
        for (int k = 0; k + 1 < count; ++k) {
            DrawLineOn(canvas, kTextColour, thickness, item.points[k], item.points[k + 1]);
        }
        DrawMarkerOn(canvas, item.points[0]);
        // The far end of the line is the path's last point.
        if (count == kOneArrowPoints || count == kTwoArrowPoints)
            DrawMarkerOn(canvas, item.points[count - 1]);
    }
}

void DrawQuads(const Canvas& canvas, const OverlayTables& tables) {
    for (const PolygonItem& item : tables.polygons) {
        if (!item.used) continue;
        const int thickness = ThicknessOf(item.selected, tables.widths);
        const int count = std::clamp<int>(item.count, 0, kMaxQuadCorners);
        for (int k = 0; k < count; ++k) {
            DrawLineOn(canvas, kOutlineColour, thickness, item.points[k], item.points[k + 1]);
        }
        for (int k = 0; k < count; ++k) DrawMarkerOn(canvas, item.points[k]);
    }
}

void DrawLabels(const Canvas& canvas, const OverlayTables& tables) {
    const int count = std::clamp<int>(tables.labelCount, 0, kLabelSlotCount);
    for (int i = 0; i < count; ++i) BlendTextOn(canvas, tables.labels[i]);
}

void DrawOSDText(const Canvas& canvas, const TextSlot& slot) {
    if (!slot.shown) return;
    if (const auto origin = BlendTextOn(canvas, slot)) FrameText(canvas, *origin, slot);
}

void DrawTexts(const Canvas& canvas, const OverlayTables& tables) {
    for (const TextSlot& slot : tables.texts) DrawOSDText(canvas, slot);
    DrawOSDText(canvas, tables.clock);
}

void DrawGridOn(const Canvas& canvas, const GridOverlay& grid, PackedYuv colour, int thickness) {
    const auto draw = [&](const auto& lines, int first, int last, int cells) {
        if (first < 0) return;
        last = std::min({last, cells, kGridLineCount - 1});
        for (int k = first; k <= last; ++k) DrawLineOn(canvas, colour, thickness, lines[k].from, lines[k].to);
    };
    draw(grid.columnLines, grid.selection.columnFirst, grid.selection.columnLast, grid.columns);
    draw(grid.rowLines, grid.selection.rowFirst, grid.selection.rowLast, grid.rows);
}

// The tool's own grid, over the other one when that tool is on too.
void DrawGrids(const Canvas& canvas, const OverlayTables& tables) {
    struct Paint {
        const GridOverlay& grid;
        PackedYuv colour;
    };
    const Paint ac{tables.acGrid, kTextColour};
    const Paint wb{tables.wbGrid, kWbGridColour};
    const bool acMode = tables.drawMode == DRAW_AC_GRID;
    const Paint& own = acMode ? ac : wb;
    const Paint& other = acMode ? wb : ac;
    const int thickness = tables.widths.thin;
    if (acMode ? tables.wbOn : tables.acOn) DrawGridOn(canvas, other.grid, other.colour, thickness);
    DrawGridOn(canvas, own.grid, own.colour, thickness);
}

}  // namespace

void WritePixel(const Yv12Planes& planes, PackedYuv colour, int column, int row) {
    FillBlock(Canvas(planes), colour, column, row, column, row);
}

void DrawLine(const Yv12Planes& planes, PackedYuv colour, int thickness, Point from, Point to) {
    DrawLineOn(Canvas(planes), colour, thickness, from, to);
}

void DrawMarker(const Yv12Planes& planes, Point centre) { DrawMarkerOn(Canvas(planes), centre); }

std::optional<Point> BlendTextSlot(const Yv12Planes& planes, const TextSlot& slot) {
    return BlendTextOn(Canvas(planes), slot);
}

void DrawGrid(const Yv12Planes& planes, const GridOverlay& grid, PackedYuv colour, int thickness) {
    DrawGridOn(Canvas(planes), grid, colour, thickness);
}

void OverlayTables::SetLineWidths(int videoWidth) {
    if (videoWidth <= 0) return;
    widths.thin = std::max(kMinThinWidth, videoWidth / kVideoWidthPerThinPixel);
    widths.thick = 2 * widths.thin;
    widths.fontWeight =
        std::clamp(videoWidth / kVideoWidthPerWeightStep, kMinWeightSteps, kMaxWeightSteps) * kWeightStep;
}

void OverlayTables::SetOutline(int index, const std::array<Point, 4>& points, bool selected) {
    if (index < 0 || index >= kRegionTableSize) return;
    outlines[index] = {.selected = selected, .used = true, .points = points};
}

void OverlayTables::SetPolygon(int index, std::span<const Point> corners, bool selected) {
    if (index < 0 || index >= kQuadCount || corners.size() < 2 || corners.size() > kMaxQuadCorners) return;
    PolygonItem& item = polygons[index];
    item.count = static_cast<int32_t>(corners.size());
    std::ranges::copy(corners, item.points.begin());
    item.points[corners.size()] = corners.front();
    item.used = true;
    item.selected = selected;
}

void OverlayTables::ClearItem(int index) {
    if (index < 0) return;
    const auto clear = [](auto& table, int at) {
        if (at >= static_cast<int>(table.size())) return;
        table[at].used = false;
        table[at].points = {};
    };
    switch (drawMode) {
    case DRAW_OUTLINES:
    case DRAW_PLAIN_OUTLINES: clear(outlines, index); break;
    case DRAW_LINES: clear(lines, index); break;
    case DRAW_QUADS: clear(polygons, index); break;
    case DRAW_AC_GRID: acGrid.ClearSelection(); break;
    case DRAW_WB_GRID: wbGrid.ClearSelection(); break;
    default: break;
    }
}

TextSlot* OverlayTables::OSDSlot(int index) {
    if (index == kOSDClockSlot) return &clock;
    return index >= 0 && index < kOSDTitleCount ? &texts[index] : nullptr;
}

void DrawOverlays(const Yv12Planes& planes, const OverlayTables& tables) {
    const Canvas canvas(planes);
    switch (tables.drawMode) {
    case DRAW_OUTLINES:
    case DRAW_PLAIN_OUTLINES: DrawOutlines(canvas, tables, tables.drawMode == DRAW_OUTLINES); break;
    case DRAW_LINES:
        DrawCrossingLines(canvas, tables);
        DrawLabels(canvas, tables);
        break;
    case DRAW_QUADS:
        DrawQuads(canvas, tables);
        DrawLabels(canvas, tables);
        break;
    case DRAW_AC_GRID:
    case DRAW_WB_GRID: DrawGrids(canvas, tables); break;
    default: break;
    }
    if (tables.drawText) DrawTexts(canvas, tables);
}
