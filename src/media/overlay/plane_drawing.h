// The overlays that the decoder burns into each YV12 picture before it leaves: region outlines,
// crossing lines with their arrows, four-point regions, the two grids, labels and the OSD texts.
// Coordinates are output pixels, the stride counting as the width. Every primitive is cut to the
// planes before it is walked, so any coordinate, size or thickness is safe and costs at most the
// pixels it covers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/filters/yv12_picture.h"
#include "media/overlay/edit_rect.h"
#include "media/overlay/plane_grids.h"

// Y | Cb << 8 | Cr << 16.
using PackedYuv = uint32_t;

inline constexpr PackedYuv kOutlineColour = 0x7882FA;  // outlines, four-point regions, markers
inline constexpr PackedYuv kTextColour = 0x2BCC76;     // text, frames, crossing lines, the AC grid
inline constexpr PackedYuv kWbGridColour = 0;

inline constexpr int kCrossingLineCount = 4;
inline constexpr int kQuadCount = 4;
inline constexpr int kLabelSlotCount = 16;
inline constexpr int kTextFrameWidth = 2;
// The on-screen display's slots: the titles' indexes, then the clock's own, so that the clock and
// title 0 show together.
inline constexpr int kOSDClockSlot = kOSDTitleCount;

// Luma at (column, row), chroma at (column / 2, row / 2); nothing outside the planes.
void WritePixel(const Yv12Planes& planes, PackedYuv colour, int column, int row);
// A line of the given thickness, centred a little up and left: thickness t covers the offsets
// -(t - t / 2) .. t / 2 - 1 across it. A vertical line stops short of its far end. A slanted one
// is walked along its centre in thousandths of a pixel, one step before each row (steep) or column
// (shallow) that lies inside the picture; where the centre is outside, nothing is drawn. A
// thickness below 1 draws nothing.
void DrawLine(const Yv12Planes& planes, PackedYuv colour, int thickness, Point from, Point to);
// The 13 x 12 block that marks a corner or an end, in the outline colour.
void DrawMarker(const Yv12Planes& planes, Point centre);

// Points in drawing order: P1-P2-P3-P4 and back.
struct OutlineItem {
    bool selected = false;
    bool used = false;
    std::array<Point, 4> points{};
};

// A crossing line as a path: its ends with the shaft and head of one arrow between them (9 points)
// or of two (15 points).
inline constexpr int kOneArrowPoints = 9;
inline constexpr int kTwoArrowPoints = 15;
struct PolylineItem {
    int32_t count = 0;
    bool selected = false;
    bool used = false;
    std::array<Point, kTwoArrowPoints> points{};
};

// Two to four corners, then a copy of the first that closes the path.
inline constexpr int kMaxQuadCorners = 4;
struct PolygonItem {
    int32_t count = 0;
    bool selected = false;
    bool used = false;
    std::array<Point, kMaxQuadCorners + 1> points{};
};

// A text rendered once: a 32-bit bottom-up bitmap of width x height, white on black. The picture
// takes the text colour wherever a pixel's first byte is not zero.
struct TextSlot {
    int32_t x = 0;  // top left, in output pixels
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool shown = false;  // for labels: valid
    std::vector<uint8_t> bits;
};

// Moves the slot inside the picture (its left and top edges first when it is larger) and blends
// it there. The top-left corner it used; empty when the bits do not hold width x height pixels.
std::optional<Point> BlendTextSlot(const Yv12Planes& planes, const TextSlot& slot);

// The selected boundary lines, in the given colour.
void DrawGrid(const Yv12Planes& planes, const GridOverlay& grid, PackedYuv colour, int thickness);

struct LineWidths {
    int32_t thick = 6;  // selected items
    int32_t thin = 3;   // other items and the grids
    int32_t fontWeight = 400;
};

// Everything the decoder draws. The window thread fills it and the streaming thread draws it; the
// decoder's locks say when.
struct OverlayTables {
    RectDrawMode drawMode = DRAW_NOTHING;
    bool acOn = false;  // the AC grid is drawn under the WB grid too
    bool wbOn = false;  // and the WB grid under the AC grid
    bool drawText = false;
    std::array<TextSlot, kOSDTitleCount> texts;  // the titles
    TextSlot clock;
    std::array<TextSlot, kLabelSlotCount> labels;
    int32_t labelCount = 0;  // labels in use, from the first
    GridOverlay acGrid;
    GridOverlay wbGrid;
    std::array<OutlineItem, kRegionTableSize> outlines;
    int32_t maxOutline = -1;  // the highest outline to visit
    std::array<PolylineItem, kCrossingLineCount> lines;
    std::array<PolygonItem, kQuadCount> polygons;
    LineWidths widths;

    // Thicker lines and bolder labels for larger videos; a width below 1 changes nothing.
    void SetLineWidths(int videoWidth);
    // Nothing for an index outside the table.
    void SetOutline(int index, const std::array<Point, 4>& points, bool selected);
    // Nothing for an index outside the table or a count outside 2 .. 4.
    void SetPolygon(int index, std::span<const Point> corners, bool selected);
    // The item of the current mode's table, or the grid's selection; the selected flags stay.
    void ClearItem(int index);
    // A title's slot, or the clock's for kOSDClockSlot; null for any other index.
    TextSlot* OSDSlot(int index);
};

// The current mode's items, then the shown titles and the clock when drawText is set.
void DrawOverlays(const Yv12Planes& planes, const OverlayTables& tables);
