#include "player/tools/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Products of a coordinate and a size or a scale do not fit 32 bits, so they are taken in 64.
int32_t MulDiv(int64_t value, int64_t factor, int64_t divisor) {
    return SaturateToInt32(value * factor / divisor);
}

int32_t ToPixels(int64_t page, int32_t size, int64_t bias) {
    if (size <= 0) return 0;
    return SaturateToInt32((page * size + bias) / kPageUnits);
}

int32_t ToPage(int64_t pixels, int32_t size) {
    if (size <= 0) return 0;
    return MulDiv(pixels, kPageUnits, size);
}

// The right and bottom edges from x + w and y + h, which may pass int32.
EditRect PageBoxWithBias(Box page, Extent frame, int64_t bias) {
    const Point start{ToPixels(page.x, frame.width, bias), ToPixels(page.y, frame.height, bias)};
    const Point end{ToPixels(int64_t{page.x} + page.width, frame.width, bias),
                    ToPixels(int64_t{page.y} + page.height, frame.height, bias)};
    return RectOf({start, end});
}

// Below 0 becomes 0, else above the limit becomes the limit.
int64_t KeepWithin(int64_t value, int64_t limit) {
    if (value < 0) return 0;
    return std::min(value, limit);
}

// Strictly between.
bool Between(int64_t low, int64_t value, int64_t high) { return low < value && value < high; }

int32_t Sum(int64_t a, int64_t b) { return SaturateToInt32(a + b); }

int32_t AtLeastOne(int64_t value) { return SaturateToInt32(std::max<int64_t>(value, 1)); }

int32_t MarginOf(int32_t scale) { return MulDiv(scale, kHitMarginWindowPixels, kScaleOne); }

int32_t NearEdge(int32_t cursor, int32_t size) {
    const int32_t kept = static_cast<int32_t>(KeepWithin(cursor, std::max(size, 0)));
    return kept == size - 1 ? size : kept;
}

// On even window pixels, in 1/10000 of the window.
int32_t WindowFraction(int32_t value, int32_t size) { return MulDiv(value & ~1, kPageUnits, size); }

}  // namespace

int32_t PageToPixels(int32_t value, int32_t size) { return ToPixels(value, size, 0); }

int32_t PageToPixelsRounded(int32_t value, int32_t size) { return ToPixels(value, size, kPageUnits / 2); }

int32_t PixelsToPage(int32_t pixels, int32_t size) { return ToPage(pixels, size); }

Point PointToPixels(Point page, Extent frame) {
    return {PageToPixels(page.x, frame.width), PageToPixels(page.y, frame.height)};
}

Point PointToPage(Point pixels, Extent frame) {
    return {PixelsToPage(pixels.x, frame.width), PixelsToPage(pixels.y, frame.height)};
}

Point AlignForCamera(Point pixels) { return {pixels.x & ~1, pixels.y & ~3}; }

EditRect PageBoxToRect(Box page, Extent frame) { return PageBoxWithBias(page, frame, 0); }

EditRect PageBoxToRectRounded(Box page, Extent frame) { return PageBoxWithBias(page, frame, kPageUnits / 2); }

Box RectToPage(Point p1, Point p4, Extent frame) {
    return {PixelsToPage(p1.x, frame.width), PixelsToPage(p1.y, frame.height),
            ToPage(int64_t{p4.x} - p1.x, frame.width), ToPage(int64_t{p4.y} - p1.y, frame.height)};
}

Box ClampPageBox(Box page) {
    if (int64_t{page.x} + page.width > kPageUnits) page.width = Sum(kPageUnits, -int64_t{page.x});
    if (int64_t{page.y} + page.height > kPageUnits) page.height = Sum(kPageUnits, -int64_t{page.y});
    return page;
}

Point WindowToVideo(Point window, Scale scale) {
    return {MulDiv(window.x, scale.x, kScaleOne), MulDiv(window.y, scale.y, kScaleOne)};
}

Point WindowToVideoBySize(Point window, Extent frame, Extent windowSize) {
    const auto convert = [](int32_t value, int32_t video, int32_t size) {
        return size <= 0 ? 0 : MulDiv(video, value, size);
    };
    return {convert(window.x, frame.width, windowSize.width),
            convert(window.y, frame.height, windowSize.height)};
}

Point HitMargin(Scale scale) { return {MarginOf(scale.x), MarginOf(scale.y)}; }

Point CursorInWindow(Point cursor, Extent window) {
    return {NearEdge(cursor.x, window.width), NearEdge(cursor.y, window.height)};
}

bool InsideWindow(Point cursor, Extent window) {
    return cursor.x >= 0 && cursor.y >= 0 && cursor.x <= window.width && cursor.y <= window.height;
}

std::optional<Diagonal> ConvertMousePos(Point press, Point cursor, Extent window) {
    if (window.width <= 0 || window.height <= 0) return std::nullopt;
    Diagonal area{{WindowFraction(press.x, window.width), WindowFraction(press.y, window.height)},
                  {WindowFraction(cursor.x, window.width), WindowFraction(cursor.y, window.height)}};
    // The far edge is odd as often as not; it still means the whole width.
    if (cursor.x == window.width) {
        if (area.start.x == area.end.x) area.start.x = kPageUnits;
        area.end.x = kPageUnits;
    }
    if (cursor.y == window.height) {
        if (area.start.y == area.end.y) area.start.y = kPageUnits;
        area.end.y = kPageUnits;
    }
    return area;
}

Extent SnapCell(Extent frame, GridSize grid) {
    if (grid.columns == 0 || grid.rows == 0) return {1, 1};
    // A negative count snaps as its size would.
    return {AtLeastOne(std::abs(int64_t{frame.width} / grid.columns)),
            AtLeastOne(std::abs(int64_t{frame.height} / grid.rows))};
}

Point SnapToGrid(Point video, Extent cell) {
    const auto snap = [](int32_t value, int32_t size) { return size <= 1 ? value : value / size * size; };
    return {snap(video.x, cell.width), snap(video.y, cell.height)};
}

Diagonal CalcStartEndPos(Point a, Point b, Extent frame) {
    const auto keep = [](int32_t value, int32_t size) {
        return static_cast<int32_t>(KeepWithin(value, std::max(size, 0)));
    };
    return {{keep(std::min(a.x, b.x), frame.width), keep(std::min(a.y, b.y), frame.height)},
            {keep(std::max(a.x, b.x), frame.width), keep(std::max(a.y, b.y), frame.height)}};
}

Point CalcRegionPos(Point topLeft, Extent size, Extent frame) {
    const auto place = [](int32_t value, int32_t length, int32_t limit) {
        return SaturateToInt32(KeepWithin(value, std::max<int64_t>(int64_t{limit} - length, 0)));
    };
    return {place(topLeft.x, size.width, frame.width), place(topLeft.y, size.height, frame.height)};
}

EditRect RectOf(Diagonal corners) {
    EditRect rect;
    rect.used = true;
    rect.p1 = corners.start;
    rect.p4 = corners.end;
    rect.p2 = {corners.start.x, corners.end.y};
    rect.p3 = {corners.end.x, corners.start.y};
    return rect;
}

bool InsideBox(Point video, Box box) {
    return Between(box.x, video.x, int64_t{box.x} + box.width) &&
           Between(box.y, video.y, int64_t{box.y} + box.height);
}

bool InsideShrunk(Point video, Point p1, Point p4, Point margin) {
    return Between(int64_t{p1.x} + margin.x, video.x, int64_t{p4.x} - margin.x) &&
           Between(int64_t{p1.y} + margin.y, video.y, int64_t{p4.y} - margin.y);
}

RectPart HitRect(Point video, Point p1, Point p4, Point margin) {
    if (InsideShrunk(video, p1, p4, margin)) return RECT_INSIDE;
    const int64_t x = video.x;
    const int64_t y = video.y;
    const bool acrossY = Between(int64_t{p1.y} - margin.y, y, int64_t{p4.y} + margin.y);
    const bool acrossX = Between(int64_t{p1.x} - margin.x, x, int64_t{p4.x} + margin.x);
    const bool left = std::abs(x - p1.x) < margin.x && acrossY;
    const bool right = std::abs(x - p4.x) < margin.x && acrossY;
    const bool top = std::abs(y - p1.y) < margin.y && acrossX;
    const bool bottom = std::abs(y - p4.y) < margin.y && acrossX;
    switch (left + right + top + bottom) {
    case 0: return RECT_MISS;
    case 1: return left ? RECT_LEFT : right ? RECT_RIGHT : top ? RECT_TOP : RECT_BOTTOM;
    default: break;
    }
    if (left && top) return RECT_TOP_LEFT;
    if (left && bottom) return RECT_BOTTOM_LEFT;
    if (right && top) return RECT_TOP_RIGHT;
    if (right && bottom) return RECT_BOTTOM_RIGHT;
    return RECT_OPPOSITE_EDGES;
}

CursorKind ResizeCursor(RectPart part) {
    switch (part) {
    case RECT_LEFT:
    case RECT_RIGHT: return CURSOR_SIZE_WE;
    case RECT_TOP:
    case RECT_BOTTOM: return CURSOR_SIZE_NS;
    case RECT_TOP_LEFT:
    case RECT_BOTTOM_RIGHT: return CURSOR_SIZE_NWSE;
    case RECT_BOTTOM_LEFT:
    case RECT_TOP_RIGHT: return CURSOR_SIZE_NESW;
    default: return CURSOR_IDLE;
    }
}

RectGrab GrabRect(RectPart part, Point p1, Point p4, Point snappedPress) {
    const int32_t left = p1.x;
    const int32_t top = p1.y;
    const int32_t right = p4.x;
    const int32_t bottom = p4.y;
    const CursorKind cursor = ResizeCursor(part);
    switch (part) {
    case RECT_INSIDE:
        return {CURSOR_MOVE,
                {Sum(left, -int64_t{snappedPress.x}), Sum(top, -int64_t{snappedPress.y}),
                 Sum(right, -int64_t{snappedPress.x}), Sum(bottom, -int64_t{snappedPress.y})}};
    // A corner keeps the opposite one.
    case RECT_TOP_LEFT: return {cursor, {right, bottom, -1, -1}};
    case RECT_BOTTOM_LEFT: return {cursor, {right, top, -1, -1}};
    case RECT_TOP_RIGHT: return {cursor, {left, bottom, -1, -1}};
    case RECT_BOTTOM_RIGHT: return {cursor, {left, top, -1, -1}};
    // An edge keeps the opposite side, and the drag puts the moving edge in the empty entry.
    case RECT_LEFT: return {cursor, {right, bottom, -1, top}};
    case RECT_TOP: return {cursor, {right, bottom, left, -1}};
    case RECT_RIGHT: return {cursor, {left, top, -1, bottom}};
    case RECT_BOTTOM: return {cursor, {left, top, right, -1}};
    default: return {};
    }
}

RectGrab StartRect(Point snappedPress) { return {CURSOR_CREATE, {snappedPress.x, snappedPress.y, -1, -1}}; }

std::optional<Diagonal> DragRect(const RectGrab& grab, Point snapped, Extent frame) {
    const auto& ref = grab.ref;
    const Point fixed{ref[0], ref[1]};
    switch (grab.state) {
    case CURSOR_CREATE:
    case CURSOR_SIZE_NESW:
    case CURSOR_SIZE_NWSE: return CalcStartEndPos(fixed, snapped, frame);
    case CURSOR_SIZE_NS: return CalcStartEndPos(fixed, {ref[2], snapped.y}, frame);
    case CURSOR_SIZE_WE: return CalcStartEndPos(fixed, {snapped.x, ref[3]}, frame);
    case CURSOR_MOVE: {
        const Extent size{Sum(ref[2], -int64_t{ref[0]}), Sum(ref[3], -int64_t{ref[1]})};
        const Point start = CalcRegionPos({Sum(ref[0], snapped.x), Sum(ref[1], snapped.y)}, size, frame);
        return Diagonal{start, {Sum(start.x, size.width), Sum(start.y, size.height)}};
    }
    default: return std::nullopt;
    }
}

std::optional<GridStep> StepGridRect(Point press, Point now, Extent window, Extent frame, GridSize grid,
                                     Point topLeft, Point bottomRight) {
    if (grid.columns < 1 || grid.rows < 1) return std::nullopt;
    // A grid finer than the window or the picture moves by single pixels.
    const int64_t windowCellX = std::max(window.width / grid.columns, 1);
    const int64_t windowCellY = std::max(window.height / grid.rows, 1);
    const int64_t cellX = std::max(frame.width / grid.columns, 1);
    const int64_t cellY = std::max(frame.height / grid.rows, 1);

    // The rectangle in whole cells, rounded to the nearest, and never larger than the grid.
    const auto cells = [](int64_t low, int64_t high, int64_t cell, int32_t count) {
        return std::clamp<int64_t>((cell / 2 + high - low) / cell, 0, count);
    };
    const int64_t columns = cells(topLeft.x, bottomRight.x, cellX, grid.columns);
    const int64_t rows = cells(topLeft.y, bottomRight.y, cellY, grid.rows);
    const int64_t stepX = (int64_t{now.x} - press.x) / windowCellX;
    const int64_t stepY = (int64_t{now.y} - press.y) / windowCellY;

    const auto place = [](int64_t first, int64_t step, int64_t length, int32_t count) {
        int64_t placed = first + step;
        if (placed < 1) placed = 0;
        if (placed + length >= count) placed = count - length;
        return static_cast<int32_t>(placed);
    };
    return GridStep{{place(topLeft.x / cellX, stepX, columns, grid.columns),
                     place(topLeft.y / cellY, stepY, rows, grid.rows), static_cast<int32_t>(columns),
                     static_cast<int32_t>(rows)},
                    stepX != 0 || stepY != 0};
}
