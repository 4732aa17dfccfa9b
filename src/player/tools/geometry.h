// The arithmetic of the rectangle tools: page units, window and video pixels, hit margins, the
// snapping grid, and where a press and a drag put a rectangle. Every function is total: sizes of
// zero, negative counts and coordinates at the ends of int32 give a defined result.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "media/overlay/edit_rect.h"
#include "vkcamera/messages.h"

struct Extent {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Extent&, const Extent&) = default;
};

// Video pixels for each window pixel, times kScaleOne.
struct Scale {
    int32_t x = 0;
    int32_t y = 0;
};

struct GridSize {
    int32_t columns = 0;
    int32_t rows = 0;
};

// Two corners of a rectangle: start is the top-left one.
struct Diagonal {
    Point start;
    Point end;

    friend bool operator==(const Diagonal&, const Diagonal&) = default;
};

// The page gives positions in 1/10000 of the frame's width or height.
inline constexpr int32_t kPageUnits = 10000;
inline constexpr int32_t kScaleOne = 10000;
// A press this close to an edge or a corner, in window pixels, takes it.
inline constexpr int32_t kHitMarginWindowPixels = 5;

constexpr int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Page units and pixels, truncated toward zero. A frame of no size holds no position: 0.
int32_t PageToPixels(int32_t value, int32_t size);
int32_t PageToPixelsRounded(int32_t value, int32_t size);  // to the nearest pixel
int32_t PixelsToPage(int32_t pixels, int32_t size);
Point PointToPixels(Point page, Extent frame);
Point PointToPage(Point pixels, Extent frame);
// The camera places areas on even columns and on rows that are multiples of 4.
Point AlignForCamera(Point pixels);

// A rectangle of the page as a region. Its right and bottom edges come from x + w and y + h, so
// that two rectangles that meet on the page meet in pixels.
EditRect PageBoxToRect(Box page, Extent frame);
EditRect PageBoxToRectRounded(Box page, Extent frame);
// The rectangle from p1 to p4 in page units, its position from p1 as given.
Box RectToPage(Point p1, Point p4, Extent frame);
// Cuts the width and height at the frame's right and bottom edges.
Box ClampPageBox(Box page);

// A window point in video pixels, by the scale or by the two sizes. A window of no size gives 0.
Point WindowToVideo(Point window, Scale scale);
Point WindowToVideoBySize(Point window, Extent frame, Extent windowSize);
// kHitMarginWindowPixels in video pixels.
Point HitMargin(Scale scale);
// The cursor relative to the window, kept in it; the last row and column count as the far edge.
Point CursorInWindow(Point cursor, Extent window);
// Both ends included.
bool InsideWindow(Point cursor, Extent window);
// The press and the cursor in 1/10000 of the window, on even window pixels; a cursor on the far
// edge gives 10000 for both when they were equal. Empty for a window of no size.
std::optional<Diagonal> ConvertMousePos(Point press, Point cursor, Extent window);

// The cell of the snapping grid: whole video pixels, at least one. No grid unless both counts are
// non-zero; a grid finer than the picture snaps to single pixels.
Extent SnapCell(Extent frame, GridSize grid);
Point SnapToGrid(Point video, Extent cell);

// The two points as a rectangle kept inside the frame, both edges included.
Diagonal CalcStartEndPos(Point a, Point b, Extent frame);
// The top-left corner that keeps a box of this size inside the frame. A box larger than the frame
// starts at 0.
Point CalcRegionPos(Point topLeft, Extent size, Extent frame);
EditRect RectOf(Diagonal corners);
// Strictly inside, edges excluded.
bool InsideBox(Point video, Box box);

// What a point is over of the rectangle from p1 to p4, the margins taken into account. The two
// opposite edges of a rectangle thinner than the margins take no part.
enum RectPart : int32_t {
    RECT_MISS,
    RECT_INSIDE,
    RECT_LEFT,
    RECT_TOP,
    RECT_RIGHT,
    RECT_BOTTOM,
    RECT_TOP_LEFT,
    RECT_BOTTOM_LEFT,
    RECT_TOP_RIGHT,
    RECT_BOTTOM_RIGHT,
    RECT_OPPOSITE_EDGES,
};
RectPart HitRect(Point video, Point p1, Point p4, Point margin);
// Strictly inside the rectangle shrunk by the margins.
bool InsideShrunk(Point video, Point p1, Point p4, Point margin);
// The sizing cursor of an edge or a corner; CURSOR_IDLE for the other parts.
CursorKind ResizeCursor(RectPart part);

// What a press on a part of a rectangle edits, and the values its drag measures from: the fixed
// corner for a corner; the fixed side and the other two edges for an edge; the edges less the
// snapped press for a move.
struct RectGrab {
    CursorKind state = CURSOR_IDLE;
    std::array<int32_t, 4> ref = {-1, -1, -1, -1};

    friend bool operator==(const RectGrab&, const RectGrab&) = default;
};
RectGrab GrabRect(RectPart part, Point p1, Point p4, Point snappedPress);
// A new rectangle anchored at the snapped press.
RectGrab StartRect(Point snappedPress);
// Where a drag to the snapped point puts the rectangle; empty for a state that drags none.
std::optional<Diagonal> DragRect(const RectGrab& grab, Point snapped, Extent frame);

// A step of the area-compensation or white-balance rectangle on its grid, by the window pixels
// that the mouse went from the last step's point. Cells are whole: columns and rows within the grid.
struct GridStep {
    Box cells;     // first column, first row, columns, rows
    bool stepped;  // by at least one cell
};
// Empty without a grid of at least one column and one row.
std::optional<GridStep> StepGridRect(Point press, Point now, Extent window, Extent frame, GridSize grid,
                                     Point topLeft, Point bottomRight);
