// The tests that drawing and dragging quadrilaterals and lines rest on. Points are in video pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/overlay/edit_rect.h"
#include "player/tools/geometry.h"

// Corners in order round the shape; a line keeps its ends in the first two.
using Quad = std::array<Point, 4>;

// Integer tests first limit every coordinate to this, so that their products fit 64 bits. No point
// of a picture comes near it.
inline constexpr int32_t kShapeCoordinateLimit = (1 << 30) - 1;

// A stored quadrilateral goes round p1, p3, p4, p2.
Quad QuadCorners(const EditRect& rect);
EditRect QuadRect(const Quad& corners);  // selected, extra -1
EditRect LineRect(Point a, Point b, int32_t extra);

// The segments meet at a point strictly inside both. So segments that touch at an end do not
// cross, and neither does one of no length, nor a horizontal or a vertical one.
bool SegmentsCross(Point a1, Point a2, Point b1, Point b2);
// p1, p2, p3 and q in this order make a strictly convex quadrilateral. Three points on a line do not.
bool ConvexFourthPoint(Point p1, Point p2, Point p3, Point q);
// Even-odd rule with a ray towards +x, edges with both ends. So an upright rectangle holds the points
// of its left, top and bottom edges but not those of its right edge, and a corner level with the
// point and to its right counts for both its edges.
bool PointInQuad(Point q, Point v1, Point v2, Point v3, Point v4);
// p is not on the line through a and b.
bool OffLineThrough(Point a, Point b, Point p);

// Closer than the margin on both axes.
bool NearPoint(Point video, Point target, Point margin);
// The first of the points that the video point is near.
std::optional<size_t> NearCorner(Point video, std::span<const Point> points, Point margin);

// The diagonals cross: the quadrilateral is strictly convex.
bool DiagonalsCross(const Quad& q);
// One edge crosses the edge opposite it: the quadrilateral crosses itself.
bool OppositeEdgesCross(const Quad& q);
// The quadrilateral stays strictly convex when its corner at the index moves to p.
bool ConvexWithCorner(const Quad& q, size_t index, Point p);
// Its diagonals still cross when the corner at the index moves to p. Stricter than ConvexWithCorner:
// a level or upright diagonal crosses nothing.
bool DiagonalsCrossWithCorner(Quad q, size_t index, Point p);

// The box, as corners for PointInQuad, that bounds the segment crossing the line from a to b at its
// middle at right angles; its half-length grows with the window's width. None for a level line.
std::optional<Quad> DirectionMarker(Point a, Point b, int32_t windowWidth);
// A press picks the line from a to b: near the line and its ends, or in its direction marker.
bool LineHitOnPress(Point video, Point a, Point b, Point margin, int32_t windowWidth);

enum LineHover : int32_t {
    LINE_HOVER_OFF,
    LINE_HOVER_ON,
    LINE_HOVER_STOP,  // on the column of a vertical line: no cursor is sent
};
LineHover LineHoverTest(Point video, Point a, Point b, Point margin);

// The points moved as their bounding box follows the mouse from the press to now, the box kept in
// the frame by CalcRegionPos. Entries beyond the points given stay unset.
Quad MoveShape(std::span<const Point> points, Point press, Point now, Extent frame);
