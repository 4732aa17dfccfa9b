/*
 * Paints the overlays straight into the Y, Cb and Cr planes of a picture. Canvas works out from
 * the planes how far writing may go, and the drawing functions all work through one. The methods
 * of OverlayTables fill in what is to be drawn, and DrawOverlays reads it without changing it. It
 * paints in layers, shapes first, then the labels or grids of the mode, then the OSD texts, so
 * that later layers cover earlier ones.
 */
#include "media/overlay/plane_drawing.h"

#include <algorithm>
#include <utility>

#include "media/overlay/shape_drawing.h"
#include "media/overlay/text_placement.h"

namespace {

constexpr int kVideoWidthPerThinPixel = 640;
constexpr int kMinThinWidth = 3;
constexpr int kVideoWidthPerWeightStep = 480;
constexpr int kMinWeightSteps = 4;
constexpr int kMaxWeightSteps = 9;
constexpr int kWeightStep = 100;

// The lowest byte is luma: kTextColour, 0x2BCC76, splits into Y 0x76, Cb 0xCC and Cr 0x2B.
uint8_t LumaOf(PackedYuv colour) { return static_cast<uint8_t>(colour); }
uint8_t CbOf(PackedYuv colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t CrOf(PackedYuv colour) { return static_cast<uint8_t>(colour >> 16); }

// The planes as far as their spans reach. Chroma rows are half a stride long, so with an odd
// stride the last luma column has no chroma.
struct Canvas {
    using Colour = PackedYuv;

    std::span<uint8_t> y, cb, cr;
    int64_t width = 0;
    int64_t height = 0;
    int64_t chromaWidth = 0;
    int64_t chromaSize = 0;

    explicit Canvas(const Yv12Planes& planes) : y(planes.y), cb(planes.cb), cr(planes.cr) {
        // Leaves every size at zero, which makes the canvas empty, and keeps a zero stride out of
        // the division below.
        if (planes.stride <= 0 || planes.rows <= 0) return;
        width = planes.stride;
        // A short luma span lowers the height: 360,000 bytes at a stride of 720 hold 500 rows,
        // even if 576 are claimed.
        height = std::min<int64_t>(planes.rows, static_cast<int64_t>(y.size()) / width);
        chromaWidth = width / 2;
        // The smaller of the two, so that one index check serves both chroma planes.
        chromaSize = static_cast<int64_t>(std::min(cb.size(), cr.size()));
    }

    // The inclusive block of columns left .. right and rows top .. bottom, cut to the canvas.
    void FillBlock(PackedYuv colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        if (!shape_drawing::ClipBlock(width, height, left, top, right, bottom)) return;
        const int64_t chromaLeft = left / 2;
        // Columns 3 .. 6 touch chroma columns 1 .. 3. With a stride of 5 there are two chroma
        // columns, so luma column 4 would map to column 2 and is cut back to 1.
        const int64_t chromaRight = std::min(right / 2, chromaWidth - 1);
        for (int64_t row = top; row <= bottom; ++row) {
            std::fill_n(y.begin() + (row * width + left), right - left + 1, LumaOf(colour));
            // Two luma rows share a chroma row, so rows 2 and 3 both fill chroma row 1. A block
            // with an odd edge therefore also tints the neighbouring pixels that share its chroma.
            const int64_t base = row / 2 * chromaWidth;
            const int64_t begin = base + chromaLeft;
            const int64_t end = std::min(base + chromaRight + 1, chromaSize);
            // Where the chroma planes end early or have no such column, the luma is still drawn.
            if (begin >= end) continue;
            std::fill(cb.begin() + begin, cb.begin() + end, CbOf(colour));
            std::fill(cr.begin() + begin, cr.begin() + end, CrOf(colour));
        }
    }
};

constexpr ShapeColours<PackedYuv> kShapeColours{kOutlineColour, kTextColour, kOutlineColour};

// Returns the corner that was really used, which can differ from the slot's own x and y. When the
// slot cannot be placed, nothing is written and the result is empty.
std::optional<Point> BlendTextOn(const Canvas& canvas, const TextSlot& slot) {
    const auto place = PlaceTextSlot(slot, canvas.width, canvas.height);
    if (!place) return {};
    const int64_t x0 = place->origin.x;
    const int64_t y0 = place->origin.y;
    // The block is inside the canvas already, so each pixel is written without another cut.
    const uint8_t luma = LumaOf(kTextColour);
    const uint8_t cb = CbOf(kTextColour);
    const uint8_t cr = CrOf(kTextColour);
    for (int64_t i = 0; i < place->rows; ++i) {
        // The bitmap's last row is the text's top.
        const uint8_t* source =
            slot.bits.data() + static_cast<uint64_t>(slot.height - 1 - i) * place->rowBytes;
        const int64_t row = y0 + i;
        uint8_t* lumaRow = canvas.y.data() + row * canvas.width + x0;
        const int64_t chromaBase = row / 2 * canvas.chromaWidth;
        for (int64_t j = 0; j < place->columns; ++j, source += kBytesPerTextPixel) {
            // Black leaves the picture as it is, so the text has no background box.
            if (*source == 0) continue;
            lumaRow[j] = luma;
            const int64_t column = (x0 + j) / 2;
            const int64_t chroma = chromaBase + column;
            // The column needs its own test: with a stride of 5, chroma column 2 would be the
            // first sample of the next chroma row, still inside the plane but in the wrong place.
            if (column >= canvas.chromaWidth || chroma >= canvas.chromaSize) continue;
            canvas.cb[chroma] = cb;
            canvas.cr[chroma] = cr;
        }
    }
    return place->origin;
}

void DrawLabels(const Canvas& canvas, const OverlayTables& tables) {
    // The count is an open field: 20 is taken as 16, and a negative one draws no labels.
    const int count = std::clamp<int>(tables.labelCount, 0, kLabelSlotCount);
    for (int i = 0; i < count; ++i) BlendTextOn(canvas, tables.labels[i]);
}

void DrawOSDText(const Canvas& canvas, const TextSlot& slot) {
    if (!slot.shown) return;
    // The frame starts from the corner that the blending returned, so it follows a text that was
    // moved inside the picture. A text that could not be placed gets no frame.
    if (const auto origin = BlendTextOn(canvas, slot))
        DrawFrameOn(canvas, kTextColour, kTextFrameWidth, *origin, slot.width, slot.height);
}

void DrawTexts(const Canvas& canvas, const OverlayTables& tables) {
    for (const TextSlot& slot : tables.texts) DrawOSDText(canvas, slot);
    // Last, so that the clock stays on top where a title overlaps it.
    DrawOSDText(canvas, tables.clock);
}

// The tool's own grid, over the other one when that tool is on too.
void DrawGrids(const Canvas& canvas, const OverlayTables& tables) {
    struct Paint {
        const GridOverlay& grid;
        PackedYuv colour;
    };
    const Paint ac{tables.acGrid, kTextColour};
    const Paint wb{tables.wbGrid, kWbGridColour};
    // Every mode but DRAW_AC_GRID counts as the WB grid here, so this must be called in the two
    // grid modes only, as DrawOverlays does.
    const bool acMode = tables.drawMode == DRAW_AC_GRID;
    const Paint& own = acMode ? ac : wb;
    const Paint& other = acMode ? wb : ac;
    const int thickness = tables.widths.thin;
    // The on flag matters for the other grid alone; the mode's own grid is drawn without looking
    // at its flag.
    if (acMode ? tables.wbOn : tables.acOn) DrawGridOn(canvas, other.grid, other.colour, thickness);
    DrawGridOn(canvas, own.grid, own.colour, thickness);
}

}  // namespace

void WritePixel(const Yv12Planes& planes, PackedYuv colour, int column, int row) {
    Canvas(planes).FillBlock(colour, column, row, column, row);
}

void DrawLine(const Yv12Planes& planes, PackedYuv colour, int thickness, Point from, Point to) {
    DrawLineOn(Canvas(planes), colour, thickness, from, to);
}

void DrawMarker(const Yv12Planes& planes, Point centre) {
    DrawMarkerOn(Canvas(planes), kOutlineColour, centre);
}

std::optional<Point> BlendTextSlot(const Yv12Planes& planes, const TextSlot& slot) {
    return BlendTextOn(Canvas(planes), slot);
}

void DrawGrid(const Yv12Planes& planes, const GridOverlay& grid, PackedYuv colour, int thickness) {
    DrawGridOn(Canvas(planes), grid, colour, thickness);
}

void OverlayTables::SetLineWidths(int videoWidth) {
    if (videoWidth <= 0) return;
    // Whole divisions: a width of 1920 gives thin 3, thick 6 and weight 400; 3840 gives 6, 12 and
    // 800. At 5120 the weight would be 10 steps and is held at 900.
    widths.thin = std::max(kMinThinWidth, videoWidth / kVideoWidthPerThinPixel);
    widths.thick = 2 * widths.thin;
    widths.fontWeight =
        std::clamp(videoWidth / kVideoWidthPerWeightStep, kMinWeightSteps, kMaxWeightSteps) * kWeightStep;
}

void OverlayTables::SetOutline(int index, const std::array<Point, 4>& points, bool selected) {
    if (index < 0 || index >= kRegionTableSize) return;
    // Replaces the whole item but leaves maxOutline alone, so an index above it needs that raised
    // separately.
    outlines[index] = {.selected = selected, .used = true, .points = points};
}

void OverlayTables::SetPolygon(int index, std::span<const Point> corners, bool selected) {
    // The upper limit also keeps room for the closing point, as the table holds five points for
    // four corners.
    if (index < 0 || index >= kQuadCount || corners.size() < 2 || corners.size() > kMaxQuadCorners) return;
    PolygonItem& item = polygons[index];
    item.count = static_cast<int32_t>(corners.size());
    std::ranges::copy(corners, item.points.begin());
    // The closing copy is not counted: three corners fill points 0 .. 2, point 3 repeats the first
    // and count stays 3.
    item.points[corners.size()] = corners.front();
    item.used = true;
    item.selected = selected;
}

void OverlayTables::ClearItem(int index) {
    if (index < 0) return;
    const auto clear = [](auto& table, int at) {
        // The tables differ in size, so the index is checked against the one that the mode picks.
        if (at >= static_cast<int>(table.size())) return;
        table[at].used = false;
        table[at].points = {};
    };
    switch (drawMode) {
    case DRAW_OUTLINES:
    case DRAW_PLAIN_OUTLINES: clear(outlines, index); break;
    case DRAW_LINES: clear(lines, index); break;
    case DRAW_QUADS: clear(polygons, index); break;
    // A grid has one selection, so any index that is not negative clears it.
    case DRAW_AC_GRID: acGrid.ClearSelection(); break;
    case DRAW_WB_GRID: wbGrid.ClearSelection(); break;
    default: break;
    }
}

TextSlot* OverlayTables::OSDSlot(int index) {
    // The clock's index is one past the last title, so it is matched before the range check. The
    // pointer leads into this table and is valid only as long as the table is.
    if (index == kOSDClockSlot) return &clock;
    return index >= 0 && index < kOSDTitleCount ? &texts[index] : nullptr;
}

void DrawOverlays(const Yv12Planes& planes, const OverlayTables& tables) {
    const Canvas canvas(planes);
    DrawShapesOn(canvas, tables, kShapeColours);
    switch (tables.drawMode) {
    case DRAW_LINES:
    case DRAW_QUADS: DrawLabels(canvas, tables); break;
    case DRAW_AC_GRID:
    case DRAW_WB_GRID: DrawGrids(canvas, tables); break;
    // The remaining modes have neither labels nor grids to add.
    default: break;
    }
    // Independent of the mode, so the titles and the clock can show even when no tool is drawing.
    if (tables.drawText) DrawTexts(canvas, tables);
}
