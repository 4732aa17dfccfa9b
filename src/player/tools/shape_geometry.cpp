#include "player/tools/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The shape tests' integer vocabulary: limited coordinates whose products fit 64 bits.
struct Wide {
    int64_t x;
    int64_t y;
};

Wide Limited(Point p) {
    return {std::clamp(p.x, -kShapeCoordinateLimit, kShapeCoordinateLimit),
            std::clamp(p.y, -kShapeCoordinateLimit, kShapeCoordinateLimit)};
}

Wide operator-(Wide a, Wide b) { return {a.x - b.x, a.y - b.y}; }

int64_t Cross(Wide u, Wide v) { return u.x * v.y - u.y * v.x; }

bool SameSign(int64_t a, int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// Strictly between, the ends in either order.
bool OpenBetween(double a, double value, double b) {
    return std::min(a, b) < value && value < std::max(a, b);
}

// Within the ends, widened on both sides by the slack.
bool WithinEnds(int64_t value, int64_t end1, int64_t end2, int64_t slack) {
    return std::min(end1, end2) - slack <= value && value <= std::max(end1, end2) + slack;
}

double AsDouble(int32_t value) { return value; }

int32_t TruncateToInt32(double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

// Where the lines through the segments meet; none when they are parallel.
struct Meeting {
    double x;
    double y;
};

std::optional<Meeting> LinesMeet(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4) {
    if (x1 == x2) {
        if (x3 == x4) return std::nullopt;
        const double k2 = (y4 - y3) / (x4 - x3);
        return Meeting{x1, y3 + k2 * (x1 - x3)};
    }
    const double k1 = (y2 - y1) / (x2 - x1);
    if (x3 == x4) return Meeting{x3, y1 + k1 * (x3 - x1)};
    const double k2 = (y4 - y3) / (x4 - x3);
    if (k1 == k2) return std::nullopt;
    const double x = (y3 - y1 - k2 * x3 + k1 * x1) / (k1 - k2);
    return Meeting{x, y1 + k1 * (x - x1)};
}

// A press picks a line within two margins of its ends and four margins off it; hover takes two.
constexpr int64_t kEndSlack = 2;
constexpr int64_t kLineSlack = 4;
constexpr int64_t kHoverSlack = 2;
// The direction marker's half-length is this fraction of the window's width.
constexpr int64_t kMarkerNumerator = 128;
constexpr int64_t kMarkerDenominator = 2048;

bool NearLine(Wide v, Wide a, Wide b, Point margin) {
    const int64_t dx = a.x - b.x;
    const int64_t dy = a.y - b.y;
    const int64_t mx = margin.x;
    const int64_t my = margin.y;
    if (dx == 0) {
        return WithinEnds(v.x, a.x, a.x, kEndSlack * mx) && WithinEnds(v.y, a.y, b.y, kEndSlack * my);
    }
    if (dy == 0) {
        return WithinEnds(v.y, a.y, a.y, kEndSlack * my) && WithinEnds(v.x, a.x, b.x, kEndSlack * mx);
    }
    // How far the point is off the line, measured along y, and when that is steep, along x.
    bool near = std::abs((v.x - b.x) * dy / dx - v.y + b.y) <= kLineSlack * my;
    if (!near) near = std::abs((v.y - b.y) * dx / dy - v.x + b.x) <= kLineSlack * mx;
    return near && WithinEnds(v.x, a.x, b.x, kEndSlack * mx) && WithinEnds(v.y, a.y, b.y, kEndSlack * my);
}

}  // namespace

Quad QuadCorners(const EditRect& rect) { return {rect.p1, rect.p3, rect.p4, rect.p2}; }

EditRect QuadRect(const Quad& corners) {
    EditRect rect;
    rect.used = true;
    rect.selected = true;
    rect.p1 = corners[0];
    rect.p3 = corners[1];
    rect.p4 = corners[2];
    rect.p2 = corners[3];
    return rect;
}

EditRect LineRect(Point a, Point b, int32_t extra) {
    EditRect rect;
    rect.used = true;
    rect.selected = true;
    rect.p1 = a;
    rect.p4 = b;
    rect.extra = extra;
    return rect;
}

bool SegmentsCross(Point a1, Point a2, Point b1, Point b2) {
    const std::optional<Meeting> at = LinesMeet(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
    return at && OpenBetween(a1.x, at->x, a2.x) && OpenBetween(b1.x, at->x, b2.x) &&
           OpenBetween(a1.y, at->y, a2.y) && OpenBetween(b1.y, at->y, b2.y);
}

bool ConvexFourthPoint(Point p1, Point p2, Point p3, Point q) {
    const Wide a = Limited(p1);
    const Wide b = Limited(p2);
    const Wide c = Limited(p3);
    const Wide d = Limited(q);
    // Q must turn the way p1, p2, p3 turn, seen from each of the three sides; only signs count.
    const int64_t turn = Cross(b - a, c - a);
    return SameSign(Cross(b - a, d - a), turn) && SameSign(Cross(c - a, d - a), turn) &&
           SameSign(Cross(c - b, d - c), turn);
}

bool PointInQuad(Point q, Point v1, Point v2, Point v3, Point v4) {
    const Quad corners = {v1, v2, v3, v4};
    bool inside = false;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point a = corners[i];
        const Point b = corners[(i + 1) % corners.size()];
        if (a.y == b.y || q.y < std::min(a.y, b.y) || q.y > std::max(a.y, b.y)) continue;
        const double x = (AsDouble(b.x) - a.x) * (AsDouble(q.y) - a.y) / (AsDouble(b.y) - a.y) + a.x;
        if (x > q.x) inside = !inside;
    }
    return inside;
}

bool OffLineThrough(Point a, Point b, Point p) {
    const Wide origin = Limited(a);
    return Cross(Limited(b) - origin, Limited(p) - origin) != 0;
}

bool NearPoint(Point video, Point target, Point margin) {
    return std::abs(int64_t{video.x} - target.x) < margin.x &&
           std::abs(int64_t{video.y} - target.y) < margin.y;
}

std::optional<size_t> NearCorner(Point video, std::span<const Point> points, Point margin) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (NearPoint(video, points[i], margin)) return i;
    }
    return std::nullopt;
}

bool DiagonalsCross(const Quad& q) { return SegmentsCross(q[0], q[2], q[1], q[3]); }

bool OppositeEdgesCross(const Quad& q) {
    return SegmentsCross(q[0], q[3], q[1], q[2]) || SegmentsCross(q[0], q[1], q[2], q[3]);
}

bool ConvexWithCorner(const Quad& q, size_t index, Point p) {
    const size_t n = q.size();
    return ConvexFourthPoint(q[(index + 1) % n], q[(index + 2) % n], q[(index + 3) % n], p);
}

bool DiagonalsCrossWithCorner(Quad q, size_t index, Point p) {
    if (index >= q.size()) return false;
    q[index] = p;
    return DiagonalsCross(q);
}

std::optional<Quad> DirectionMarker(Point a, Point b, int32_t windowWidth) {
    const Wide from = Limited(a);
    const Wide to = Limited(b);
    if (from.y == to.y) return std::nullopt;
    const double k = static_cast<double>(to.x - from.x) / static_cast<double>(from.y - to.y);
    const double cx = static_cast<double>((to.x + from.x) / 2);
    const double cy = static_cast<double>((to.y + from.y) / 2);
    const double s = static_cast<double>(std::max(windowWidth, 0) * kMarkerNumerator / kMarkerDenominator);
    const double d = std::sqrt(s * s / (k * k + 1));
    const double h = std::abs(d * k);
    const auto corner = [](double x, double y) { return Point{TruncateToInt32(x), TruncateToInt32(y)}; };
    return Quad{corner(cx - d, cy - h), corner(cx - d, cy + h), corner(cx + d, cy + h),
                corner(cx + d, cy - h)};
}

bool LineHitOnPress(Point video, Point a, Point b, Point margin, int32_t windowWidth) {
    if (NearLine(Limited(video), Limited(a), Limited(b), margin)) return true;
    const std::optional<Quad> marker = DirectionMarker(a, b, windowWidth);
    return marker && PointInQuad(video, (*marker)[0], (*marker)[1], (*marker)[2], (*marker)[3]);
}

LineHover LineHoverTest(Point video, Point a, Point b, Point margin) {
    const Wide v = Limited(video);
    const Wide from = Limited(a);
    const Wide to = Limited(b);
    const int64_t dx = from.x - to.x;
    if (dx == 0) return v.x == from.x ? LINE_HOVER_STOP : LINE_HOVER_OFF;
    const int64_t off = (from.y - to.y) * (v.x - to.x) / dx - v.y + to.y;
    // Half-open: the far ends belong to no line.
    const bool along = std::min(from.x, to.x) <= v.x && v.x < std::max(from.x, to.x) &&
                       std::min(from.y, to.y) <= v.y && v.y < std::max(from.y, to.y);
    return std::abs(off) <= kHoverSlack * margin.y && along ? LINE_HOVER_ON : LINE_HOVER_OFF;
}

Quad MoveShape(std::span<const Point> points, Point press, Point now, Extent frame) {
    Quad moved;
    if (points.empty()) return moved;
    int64_t left = points[0].x;
    int64_t top = points[0].y;
    int64_t right = left;
    int64_t bottom = top;
    for (const Point& p : points) {
        left = std::min<int64_t>(left, p.x);
        top = std::min<int64_t>(top, p.y);
        right = std::max<int64_t>(right, p.x);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    const Point wanted{SaturateToInt32(left - press.x + now.x), SaturateToInt32(top - press.y + now.y)};
    const Point placed =
        CalcRegionPos(wanted, {SaturateToInt32(right - left), SaturateToInt32(bottom - top)}, frame);
    const int64_t shiftX = placed.x - left;
    const int64_t shiftY = placed.y - top;
    for (size_t i = 0; i < points.size() && i < moved.size(); ++i) {
        moved[i] = {SaturateToInt32(points[i].x + shiftX), SaturateToInt32(points[i].y + shiftY)};
    }
    return moved;
}
