// The drawing orders made of the regions: outlines and covers, crossing lines with their arrows and
// side labels, four-point regions with their labels; in a grid's mode, the snapping of its rectangle.
#include "media/overlay/region_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/overlay/text_measure.h"
#include "media/overlay/text_placement.h"
#include "vkcamera/values.h"

namespace {

constexpr int kLabelRise = 80;    // a line's label stands this far above its first end
constexpr int kSideOffsetX = 20;  // the side labels beside a line's arrows
constexpr int kSideOffsetY = 80;

// Both coordinates must be negative, so (-1, 5) still counts as set; DrawLine tests more strictly
// and gives up on one negative coordinate.
bool IsUnset(Point point) { return point.x < 0 && point.y < 0; }

// The labels' font grows with the picture.
int64_t LabelHeight(int videoWidth) { return int64_t{std::max(videoWidth, 0)} * 64 / 2048; }

}  // namespace

// Draws the whole table again by the current mode, and needs both targets: after Detach, or with
// only one of them wired, it returns at once. Only the line and quad modes collect labels.
void CRegionOverlay::Redraw() {
    if (!m_pTables || !m_pScene) return;
    std::vector<LabelRecord> labels;
    switch (m_nDrawMode) {
    case DRAW_OUTLINES:
    case DRAW_PLAIN_OUTLINES: DrawOutlines(); break;
    case DRAW_LINES:
    case DRAW_QUADS:
        for (int index = 0; index < m_nLimit; ++index) {
            if (!m_rects[index].used) continue;
            if (m_nDrawMode == DRAW_LINES) {
                DrawLine(index, m_rects[index], labels);
            } else {
                DrawQuad(index, m_rects[index], labels);
            }
        }
        // The list goes over as a whole, even when it is empty. For the tool that clears
        // m_bQuadLabels, DrawQuad still collects labels but they are dropped here.
        if (m_nDrawMode == DRAW_LINES || m_bQuadLabels) {
            m_pTables->SetLabels(labels, static_cast<int>(LabelHeight(m_nVideoWidth)));
        }
        break;
    case DRAW_AC_GRID: SnapGrid(GRID_AC); break;
    case DRAW_WB_GRID: SnapGrid(GRID_WB); break;
    default: break;
    }
}

void CRegionOverlay::DrawOutlines() {
    for (int index = 0; index < m_nLimit; ++index) {
        const EditRect& rect = m_rects[index];
        if (!rect.used) continue;
        // The index only rises here. DelRectArr sets it back to -1 before its own Redraw, so after
        // a delete it is found anew from the entries still in use.
        m_nMaxIndex = std::max(m_nMaxIndex, index);
        // The order walks round the shape: p1 and p3 are the ends of the top side, p2 and p4 those
        // of the bottom one. Taken as p1, p2, p3, p4 the outline would cross itself.
        const std::array<Point, 4> corners = {rect.p1, rect.p3, rect.p4, rect.p2};
        m_pTables->EditTables(
            [&](OverlayTables& tables) { tables.SetOutline(index, corners, rect.selected); });
        if (m_bCovers) m_pScene->SetCover(index, corners, rect.selected);
    }
    if (m_nMaxIndex >= 0) {
        m_pTables->EditTables([&](OverlayTables& tables) { tables.maxOutline = m_nMaxIndex; });
    }
}

// The points count in the order p1, p3, p4, p2, and the first unset one ends the shape. Two or
// three set points give an open figure without cover or label; only the fourth brings those. With
// p1 alone nothing is stored.
void CRegionOverlay::DrawQuad(int index, const EditRect& quad, std::vector<LabelRecord>& labels) const {
    if (IsUnset(quad.p3)) return;
    if (IsUnset(quad.p4)) {
        const Point corners[] = {quad.p1, quad.p3};
        m_pTables->EditTables(
            [&](OverlayTables& tables) { tables.SetPolygon(index, corners, quad.selected); });
        return;
    }
    if (IsUnset(quad.p2)) {
        const Point corners[] = {quad.p1, quad.p3, quad.p4};
        m_pTables->EditTables(
            [&](OverlayTables& tables) { tables.SetPolygon(index, corners, quad.selected); });
        return;
    }
    const Point corners[] = {quad.p1, quad.p3, quad.p4, quad.p2};
    m_pTables->EditTables([&](OverlayTables& tables) { tables.SetPolygon(index, corners, quad.selected); });
    // m_bCovers is not asked, because both tools that choose DRAW_QUADS have covers.
    m_pScene->SetCover(index, {quad.p1, quad.p3, quad.p4, quad.p2}, quad.selected);
    if (!m_bLabelsOn) return;
    // The label stands at the highest corner, from the first.
    Point anchor = quad.p1;
    for (const Point corner : {quad.p2, quad.p4, quad.p3}) {
        if (corner.y < quad.p1.y) {
            anchor = corner;
            break;
        }
    }
    AddLabel(labels, NumberedLabel(kAreaLabelWord, index), anchor);
}

// Builds one polyline from the line p1 to p4 and the arrows at its middle, so that a single item
// holds it all. The value in extra chooses the arrows. For a line from (100, 300) to (300, 300) at
// width 1920 and equal scales, the middle is (200, 300) and the arrow length 120.
void CRegionOverlay::DrawLine(int index, const EditRect& line, std::vector<LabelRecord>& labels) const {
    const Point a = line.p1;
    const Point b = line.p4;
    if (a.x < 0 || a.y < 0 || b.x < 0 || b.y < 0) return;
    const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // It is 1 for equal scales. With scaleY twice scaleX it is 2, which halves the x offsets of
    // the arrow points and doubles the y offsets. SetCoverScale refuses scales of 0 or less, so
    // the division holds.
    const double ratio = static_cast<double>(m_nScaleY) / m_nScaleX;
    // Picture y grows downwards, so the y difference is taken as a minus b: a line that rises to
    // the right has a positive angle.
    const double angle = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(b.x) - a.x);
    const double length = m_nArrowLength;
    const double wing = length * 0.25;
    const double s = std::sin(angle);
    const double c = std::cos(angle);

    struct Arrow {
        Point tip, half, wing1, wing2;
    };
    // The sign picks the side of the line. In the example above, 1 puts the tip at (200, 420) and
    // -1 at (200, 180). The wings stand halfway to the tip, a quarter of the length to each side:
    // for sign 1 at (230, 360) and (170, 360).
    const auto arrow = [&](double sign) {
        Arrow result;
        result.tip = {static_cast<int32_t>(middle.x + sign * length * s / ratio),
                      static_cast<int32_t>(middle.y + sign * length * c * ratio)};
        const Point head{(middle.x + result.tip.x) / 2, (middle.y + result.tip.y) / 2};
        result.wing1 = {static_cast<int32_t>(head.x + wing * c / ratio),
                        static_cast<int32_t>(head.y - wing * s / ratio)};
        result.wing2 = {static_cast<int32_t>(head.x - wing * c / ratio),
                        static_cast<int32_t>(head.y + wing * s / ratio)};
        // Taken from the wings after their rounding, so that the shaft meets the base of the head
        // between the points really drawn.
        result.half = {(result.wing1.x + result.wing2.x) / 2, (result.wing1.y + result.wing2.y) / 2};
        return result;
    };

    // The side labels stand beside the middle or a wing, by the quadrant of the line's angle: the
    // first label by this offset, the second by its opposite, each at the first wing of an arrow
    // in the quadrants to the right and at the second in those to the left.
    const bool right = angle < std::numbers::pi / 2 && angle >= -std::numbers::pi / 2;
    // A line to the right at angle 0 gives (20, 80), so the first label goes below it and the
    // second above. With the arrow of sign -1, A stands at (220, 380) and B at (210, 160), the
    // side the arrow points to.
    const int dx = angle >= 0 ? kSideOffsetX : -kSideOffsetX;
    const int dy = right ? kSideOffsetY : -kSideOffsetY;
    const auto first = [&](Point from) { return Point{from.x + dx, from.y + dy}; };
    const auto second = [&](Point from) { return Point{from.x - dx, from.y - dy}; };
    const auto wingOf = [&](const Arrow& one) { return right ? one.wing1 : one.wing2; };

    PolylineItem item{.selected = line.selected, .used = true};
    Point sideA;
    Point sideB;
    // The number of arguments becomes the count. The longest path, with two arrows, has 15 points,
    // and item.points must have room for them.
    const auto store = [&](auto... points) {
        const Point path[] = {points...};
        item.count = static_cast<int32_t>(std::size(path));
        std::copy(std::begin(path), std::end(path), item.points.begin());
    };
    switch (line.extra) {
    case DETECT_A_TO_B: {
        // The path leaves the line at the middle, goes round the head and returns the same way
        // before it runs on to b. The shaft is therefore passed twice.
        const Arrow one = arrow(-1);
        store(a, middle, one.half, one.wing1, one.tip, one.wing2, one.half, middle, b);
        sideA = first(middle);
        sideB = second(wingOf(one));
        break;
    }
    case DETECT_B_TO_A: {
        const Arrow one = arrow(1);
        store(a, middle, one.half, one.wing1, one.tip, one.wing2, one.half, middle, b);
        sideA = first(wingOf(one));
        sideB = second(middle);
        break;
    }
    case DETECT_BOTH: {
        const Arrow one = arrow(1);
        const Arrow two = arrow(-1);
        store(a, middle, one.half, one.wing1, one.tip, one.wing2, one.half, middle, two.half, two.wing1,
              two.tip, two.wing2, two.half, middle, b);
        sideA = first(wingOf(one));
        sideB = second(wingOf(two));
        break;
    }
    // Any other value stores an unused item over the one the slot held, and no side labels are
    // added.
    default: item.used = false; break;
    }
    // SetRectArrLen can raise the limit up to kRegionTableSize, so the index is checked against
    // the size of the line table itself.
    if (index < kCrossingLineCount) {
        m_pTables->EditTables([&](OverlayTables& tables) { tables.lines[index] = item; });
    }
    if (item.used) {
        AddLabel(labels, L"A", sideA);
        AddLabel(labels, L"B", sideB);
    }
    if (m_bLabelsOn) AddLabel(labels, NumberedLabel(kLineLabelWord, index), {a.x, a.y - kLabelRise});
}

// Labels beyond the capacity are dropped without notice. A line adds up to three, so the four
// lines of the border tool need 12 of the 16 places.
void CRegionOverlay::AddLabel(std::vector<LabelRecord>& labels, std::wstring text, Point at) const {
    if (static_cast<int>(labels.size()) >= kLabelCapacity) return;
    // Cut before measuring, so that the width belongs to the text that is stored.
    text.resize(std::min(text.size(), kLabelTextLength));
    const int64_t height = LabelHeight(m_nVideoWidth);
    const int64_t width = MeasureText(text, height, m_nCharSpacing, m_nExtraWidth);
    // Placed before it is rendered: a label of no measured size still takes its slot.
    const Point origin = KeepBlockInside(at, width, height, m_nVideoWidth, m_nVideoHeight);
    labels.push_back({origin, static_cast<int32_t>(width), std::move(text)});
}

// Takes effect with the next Redraw; labels already handed over keep their width and place.
void CRegionOverlay::SetLabelSpacing(int characterSpacing, int extraWidth) {
    m_nCharSpacing = characterSpacing;
    m_nExtraWidth = extraWidth;
}
