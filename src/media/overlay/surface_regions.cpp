/*
 * Keeps a table of edited regions in video coordinates and draws it on a surface. SetRectEditType
 * empties the table and sets how many entries it takes and how they look; EditRectArr, SelectRect
 * and DelRectArr then keep the used flags, the count of used entries and the selection in step.
 * Draw needs a video size above zero from SetVideoSize, which also rescales stored points when the
 * size changes. For each picture it builds a Drawing from the scale, the packed colour and the
 * canvas, and hands each used entry to CrossingLine, Outline or Quad, which map its points to
 * surface pixels.
 */
#include "media/overlay/surface_regions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/overlay/text_measure.h"

namespace {

constexpr RgbColour kLineColour{0x5E, 0xED, 0xFC};
constexpr RgbColour kIdleLineColour{0x7C, 0x7C, 0x7C};
constexpr double kArrowHeadAngle = 0.5;  // radians either side of the shaft
// The side labels and the line's own label stand off by these, in label-size units of 1/64.
constexpr double kFarOffset = 80;
constexpr double kNearOffset = 20;
constexpr double kAboveDownArrow = 180;
constexpr double kBelowUpArrow = 120;

enum : int32_t { DIRECTION_B = 1, DIRECTION_A = 2, DIRECTION_BOTH = 3 };

// One negative coordinate does not make a point unset; both have to be below zero.
bool IsSet(Point point) { return !(point.x < 0 && point.y < 0); }

struct Limits {
    int limit;
    int regionLabels;  // -1: unchanged
    int outlines;      // -1: unchanged
};

// A kind outside the list gets limit 0, so EditRectArr takes no entry, while both style flags stay
// as they were.
Limits LimitsOf(RectEditKind kind) {
    switch (kind) {
    case EDIT_ROI:
    case EDIT_3D_POSITION:
    case EDIT_REGION_FOCUS:
    case EDIT_REGION_EXPOSE:
    case EDIT_MD_OCCLUDE: return {1, 0, 1};
    case EDIT_REGION_COVER: return {4, 0, 1};
    case EDIT_DIGITAL_ZOOM: return {1, 0, -1};
    case EDIT_MOTION_DETECTION: return {kRegionTableSize, 0, 1};
    case EDIT_REGION_INVASION: return {4, 1, 0};
    case EDIT_BORDER_DETECTION: return {4, 1, -1};
    case EDIT_OVER_LINE_DETECTION: return {1, 1, -1};
    case EDIT_PTZ_REGION_COVER: return {1, 0, 0};
    default: return {0, -1, -1};
    }
}

// A point pushed off by a multiple of the label scale.
Point Shifted(Point at, double dx, double dy) {
    return {static_cast<int32_t>(at.x + dx), static_cast<int32_t>(at.y + dy)};
}

}  // namespace

// One picture's drawing of the table, in surface pixels.
struct CSurfaceRegions::Drawing {
    // Holds references, so it must not outlive the Draw call that builds it. Draw names the
    // members in this order, as designated initializers require.
    const SurfaceCanvas& canvas;
    SurfaceScale scale;
    uint32_t colour;
    int labelSize;  // the arrows' length too
    double labelScale;
    const SurfaceLabelSink& label;

    void Line(int thickness, Point from, Point to) const {
        DrawSurfaceLine(canvas, colour, thickness, from, to);
    }
    void Marker(int size, Point at) const { DrawSurfaceMarker(canvas, colour, scale, size, at); }

    void Outline(const EditRect& rect) const {
        // Draw has already tested p1.x. An edge equal to the video's size passes: 1920 on a
        // 640-wide surface maps to 640 and is cut to 639 below.
        if (rect.p1.y < 0 || rect.p4.x > scale.videoWidth || rect.p4.y > scale.videoHeight) return;
        const Point from = scale.ToSurface(rect.p1);
        const Point to = scale.ToSurface(rect.p4);
        const int64_t right = std::min<int64_t>(canvas.width - 1, to.x);
        const int64_t bottom = std::min<int64_t>(canvas.height - 1, to.y);
        DrawSurfaceFrame(canvas, colour, from.x, from.y, right, bottom);
        if (rect.selected) DrawSelectionHandles(canvas, colour, from.x, from.y, right, bottom);
    }

    // Each coordinate that is set, on its own.
    Point Scaled(Point at) const {
        // ToSurface truncates toward zero and would turn -1 into 0 on a surface smaller than the
        // video, hence the tests on the unscaled values.
        const Point scaled = scale.ToSurface(at);
        return {at.x == -1 ? -1 : scaled.x, at.y == -1 ? -1 : scaled.y};
    }

    void Quad(int index, const EditRect& quad, bool labelled) const {
        // Only p4's upper bounds are tested, so a shape whose p4 is still unset gets through to
        // the partial cases below.
        if (quad.p1.x < 0 || quad.p1.y < 0 || quad.p4.x > scale.videoWidth || quad.p4.y > scale.videoHeight)
            return;
        const int k = quad.selected ? 2 : 1;
        // A level edge has its thickness across rows and an upright one across columns, so each
        // takes the scale of that axis.
        const int level = scale.AcrossRows(k);
        const int upright = scale.AcrossColumns(k);
        const int marker = quad.selected ? 4 : 2;
        const Point p1 = Scaled(quad.p1), p2 = Scaled(quad.p2), p3 = Scaled(quad.p3), p4 = Scaled(quad.p4);
        const bool has2 = IsSet(quad.p2), has3 = IsSet(quad.p3), has4 = IsSet(quad.p4);
        if (has2 && has3 && has4) {
            // The outline runs p1, p3, p4, p2 and back: p3 is p1's neighbour along the level edge,
            // p2 along the upright one.
            Line(level, p1, p3);
            Line(upright, p3, p4);
            Line(level, p4, p2);
            Line(upright, p2, p1);
            for (const Point& corner : {p1, p2, p3, p4}) Marker(marker, corner);
            if (!labelled) return;
            Point at = p1;
            // The first of p2, p4 and p3 that lies above p1 wins, not the highest: with p1 at row
            // 50, p2 at 40 and p4 at 10, the label goes to p2.
            for (const Point& candidate : {p2, p4, p3}) {
                if (candidate.y < p1.y) {
                    at = candidate;
                    break;
                }
            }
            label(NumberedLabel(kAreaLabelWord, index), at);
        } else if (has3 && has4) {
            Line(level, p1, p3);
            Line(upright, p3, p4);
            Line(upright, p4, p1);
            for (const Point& corner : {p1, p3, p4}) Marker(marker, corner);
        } else if (has3) {
            Line(level, p1, p3);
            Marker(marker, p1);
            Marker(marker, p3);
        } else if (!has2 && !has4) {
            // A lone p1 gets the larger marker whether selected or not. With p2 or p4 set but not
            // p3, nothing is drawn.
            Marker(4, p1);
        }
    }

    struct Arrow {
        Point tip;
        Point head1;
        Point head2;
    };

    // The arrow of length K from the middle along the unit direction.
    Arrow ArrowOf(Point middle, double ux, double uy) const {
        // With labelSize 60, middle (100, 100) and direction (0, -1), the tip is (100, 40) and the
        // head's strokes end at (114, 66) and (85, 66).
        const Point tip{static_cast<int32_t>(middle.x + labelSize * ux),
                        static_cast<int32_t>(middle.y + labelSize * uy)};
        // Taken from the truncated tip rather than from ux and uy, so that the head fits the pixel
        // the tip lands on.
        const double theta = std::atan2(double(tip.y) - middle.y, double(tip.x) - middle.x);
        const double half = labelSize / 2.0;
        const auto head = [&](double turn) {
            const double angle = theta + std::numbers::pi + turn;
            return Point{static_cast<int32_t>(tip.x + half * std::cos(angle)),
                         static_cast<int32_t>(tip.y + half * std::sin(angle))};
        };
        return {tip, head(-kArrowHeadAngle), head(kArrowHeadAngle)};
    }

    // Where a stroke from a tip that lies before the left or top edge enters the surface. A stroke
    // that stays before that edge does not cross it and keeps its tip: moving the tip along the
    // stroke's line would then only reach the edge beyond the stroke's other end.
    static Point Entered(Point tip, Point to) {
        double x = tip.x, y = tip.y;
        const auto enter = [&](double& along, double& other, double alongTo, double otherTo) {
            // Past this test along is below 0 and alongTo is not, so the divisor is above zero. A
            // tip at (-10, 20) with its stroke to (10, 40) enters at (0, 30).
            if (along >= 0 || alongTo < 0) return;
            other += (otherTo - other) * (0 - along) / (alongTo - along);
            along = 0;
        };
        enter(x, y, to.x, to.y);
        enter(y, x, to.y, to.x);
        return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }

    // The shaft to halfway, and the open head: the strokes T-H1 and H2-T.
    void DrawArrow(int thickness, Point middle, const Arrow& arrow) const {
        Line(thickness, middle, {(middle.x + arrow.tip.x) / 2, (middle.y + arrow.tip.y) / 2});
        Line(thickness, Entered(arrow.tip, arrow.head1), arrow.head1);
        Line(thickness, arrow.head2, Entered(arrow.tip, arrow.head2));
    }

    void CrossingLine(int index, const EditRect& line, bool labelled) const {
        for (const Point& end : {line.p1, line.p4}) {
            // One end off the picture drops the whole line, arrows and labels included.
            if (end.x < 0 || end.y < 0 || end.x > scale.videoWidth || end.y > scale.videoHeight) return;
        }
        const Point p1 = scale.ToSurface(line.p1);
        const Point p4 = scale.ToSurface(line.p4);
        const int thickness = scale.AcrossRows(line.selected ? 2 : 1);
        const Point middle{(p1.x + p4.x) / 2, (p1.y + p4.y) / 2};
        Line(thickness, p1, p4);
        const int marker = line.selected ? 4 : 2;
        Marker(marker, p1);
        Marker(marker, p4);
        if (line.selected) Marker(marker, middle);

        const double dx = p4.x - p1.x, dy = p4.y - p1.y;
        const double length = std::hypot(dx, dy);
        const int32_t d = line.extra;
        // Draw sends every used entry with extra above 0 here; a value over 3 gives a plain line
        // without arrows or side letters.
        const bool arrowed = d == DIRECTION_A || d == DIRECTION_B || d == DIRECTION_BOTH;
        const double f = labelScale;
        // Ends that fall on the same surface pixel give length 0, which has no direction and would
        // divide by zero.
        if (arrowed && length > 0) {
            // The line's direction turned a quarter: A lies to the left going from p1 to p4, which
            // is up for a line running right, as rows grow downward. B lies opposite.
            const Arrow a = ArrowOf(middle, dy / length, -dx / length);
            const Arrow b = ArrowOf(middle, -dy / length, dx / length);
            const bool drawA = d != DIRECTION_B, drawB = d != DIRECTION_A;
            if (drawA) DrawArrow(thickness, middle, a);
            if (drawB) DrawArrow(thickness, middle, b);
            // Compared in surface pixels, so a slight slope can count as level: rows 300 and 301
            // of 1080 both map to 100 on a 360-row surface. Either way both letters are placed,
            // even when one arrow is drawn.
            if (p1.y != p4.y) {
                const bool rising = p1.y > p4.y;  // p1 below p4 on the screen
                const bool rightward = p1.x <= p4.x;
                // The signs follow each arrow's direction, so its letter moves outward. For a line
                // rising to the right with f = 0.5, A shifts by (-40, -40) and B by (10, 10).
                const double far = -kFarOffset * f, near = kNearOffset * f;
                const double aY = rightward ? far : near, bY = rightward ? near : far;
                label(L"A", Shifted(a.head1, rising ? far : near, aY));
                label(L"B", Shifted(b.head1, rising ? near : far, bY));
            } else {
                // Level: A lies above when the line runs rightward.
                const bool aAbove = p1.x <= p4.x;
                const auto sideLabel = [&](const wchar_t* text, const Arrow& own, bool ownArrow, bool above,
                                           const Arrow& drawn, bool drawnDown) {
                    if (ownArrow) {
                        label(text, Shifted(own.head1, 0, above ? -kFarOffset * f : kNearOffset * f));
                    } else {
                        // The side without an arrow hangs its letter on the other arrow's head and
                        // shifts it back across the line: with f = 0.5, 90 pixels up from a
                        // downward arrow or 60 down from an upward one.
                        label(text,
                              Shifted(drawn.head1, 0, drawnDown ? -kAboveDownArrow * f : kBelowUpArrow * f));
                    }
                };
                const Arrow& drawn = drawA ? a : b;
                const bool drawnDown = drawn.tip.y > middle.y;
                sideLabel(L"A", a, drawA, aAbove, drawn, drawnDown);
                sideLabel(L"B", b, drawB, !aAbove, drawn, drawnDown);
            }
        }
        // The line's own label stands beyond p1, away from p4.
        if (!labelled) return;
        const std::wstring name = NumberedLabel(kLineLabelWord, index);
        if (p1.y == p4.y) {
            // A level line without arrows gets no label of its own, while a sloped one does.
            if (arrowed)
                label(name, p1.x <= p4.x ? Shifted(p1, -kFarOffset * f, 0) : Shifted(p1, kNearOffset * f, 0));
        } else {
            label(name, p1.y < p4.y ? Shifted(p1, 0, -kFarOffset * f) : Shifted(p1, 0, kNearOffset * f));
        }
    }
};

void CSurfaceRegions::SetVideoSize(int width, int height) {
    // The first known size, or one that follows a size of 0, leaves the points alone, as there is
    // no ratio to apply.
    if (m_nVideoWidth > 0 && m_nVideoHeight > 0 && width > 0 && height > 0 &&
        (width != m_nVideoWidth || height != m_nVideoHeight)) {
        // Ratios are whole ten-thousandths, rounded down: 1920 to 1280 gives 6666, and x = 960
        // becomes 639.
        const int64_t ratioX = int64_t{width} * 10'000 / m_nVideoWidth;
        const int64_t ratioY = int64_t{height} * 10'000 / m_nVideoHeight;
        const auto rescale = [](int32_t& value, int64_t ratio) {
            // Negative coordinates mark unset points and have to survive the change of size.
            if (value >= 0) value = static_cast<int32_t>(value * ratio / 10'000);
        };
        for (int i = 0; i < m_nLimit; ++i) {
            for (Point* point : {&m_rects[i].p1, &m_rects[i].p2, &m_rects[i].p3, &m_rects[i].p4}) {
                rescale(point->x, ratioX);
                rescale(point->y, ratioY);
            }
        }
    }
    m_nVideoWidth = std::max(width, 0);
    m_nVideoHeight = std::max(height, 0);
}

void CSurfaceRegions::ClearEntry(EditRect& entry) { entry = EditRect{}; }

void CSurfaceRegions::Clear() {
    // Goes over the whole table rather than the first m_nLimit entries, so a change of limit in
    // SetRectEditType leaves no old entry behind.
    for (EditRect& entry : m_rects) ClearEntry(entry);
    m_nUsed = 0;
}

void CSurfaceRegions::SetRectEditType(RectEditKind kind) {
    const Limits limits = LimitsOf(kind);
    m_nLimit = limits.limit;
    if (limits.regionLabels >= 0) m_bRegionLabels = limits.regionLabels != 0;
    if (limits.outlines >= 0) m_bOutlines = limits.outlines != 0;
    DelRectArr(-1);
}

int CSurfaceRegions::EditRectArr(int index, bool select, const EditRect& rect) {
    bool fresh = false;
    // An entry in use is edited in place, -1 asks for the first free slot, and any other index
    // fails. The range tests come first so that m_rects is not read outside the limit.
    if (index < 0 || index >= m_nLimit || !m_rects[index].used) {
        if (index != -1 || m_nUsed >= m_nLimit) return -1;
        index = -1;
        for (int i = 0; i < m_nLimit && index < 0; ++i) {
            if (!m_rects[i].used) index = i;
        }
        if (index < 0) return -1;
        fresh = true;
    }
    EditRect& entry = m_rects[index];
    // A new entry whose p1 equals p4 stays unused and uncounted, though its index is returned, and
    // its slot remains free for a later -1. An entry already in use stays in use.
    if (rect.p1 != rect.p4) {
        entry.used = true;
        if (fresh) ++m_nUsed;
    }
    if (select) {
        // Has to come after the used flag is set, as SelectRect passes over an unused entry.
        SelectRect(index);
    } else {
        entry.selected = false;
    }
    entry.TakePoints(rect);
    return index;
}

bool CSurfaceRegions::GetRectArr(int index, EditRect& rect) const {
    // An unused entry within the limit is copied out with true as well, so the caller has to look
    // at its used flag.
    if (index < 0 || index >= m_nLimit) return false;
    rect = m_rects[index];
    return true;
}

int CSurfaceRegions::SelectRect(int index) {
    // Only an index out of range returns 1. An unused entry returns 0 and leaves the selection
    // where it was.
    if (index < 0 || index >= m_nLimit) return 1;
    if (!m_rects[index].used) return 0;
    for (int i = 0; i < m_nLimit; ++i) m_rects[i].selected = false;
    m_rects[index].selected = true;
    return 0;
}

// Only an entry in use counts: a table told it has fewer than it holds would take more than its limit.
void CSurfaceRegions::DelRectArr(int index) {
    if (index < 0) {
        Clear();
        return;
    }
    if (index >= m_nLimit || m_nUsed <= 0) return;
    if (m_rects[index].used) --m_nUsed;
    ClearEntry(m_rects[index]);
    for (int step = 1; step < m_nLimit; ++step) {
        // Steps backward and wraps: with a limit of 4, deleting entry 1 tries 0, 3 and then 2.
        // Adding m_nLimit keeps the remainder from going negative.
        const int before = (index - step + m_nLimit) % m_nLimit;
        if (m_rects[before].used) {
            SelectRect(before);
            break;
        }
    }
}

int CSurfaceRegions::GetSelectedRect() const {
    for (int i = 0; i < m_nLimit; ++i) {
        if (m_rects[i].selected) return i;
    }
    return -1;
}

void CSurfaceRegions::SetRectArrLen(int limit) {
    if (limit <= 0) return;
    // Entries beyond a lowered limit are not cleared; they stay in the table and in m_nUsed but
    // are no longer drawn.
    m_nLimit = std::min(limit, kRegionTableSize);
    if (limit == 1) m_bLabelsOn = false;
}

void CSurfaceRegions::SetRectStatus(int status) {
    // Other values keep the colour. Draw packs it anew for each picture, so a change shows at the
    // next one.
    if (status == 0) m_lineColour = kIdleLineColour;
    if (status == 1) m_lineColour = kLineColour;
}

void CSurfaceRegions::Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format,
                           const SurfaceLabelSink& label) const {
    const SurfaceScale scale{m_nVideoWidth, m_nVideoHeight, canvas.width, canvas.height};
    // Also guards the division by m_nVideoWidth below.
    if (!scale.IsKnown()) return;
    // A 1920-wide video gives labelSize 1920 * 64 / 2048 = 60, and a 640-wide surface then gives a
    // labelScale of about 0.33.
    const Drawing drawing{.canvas = canvas,
                          .scale = scale,
                          .colour = format.Pack(m_lineColour),
                          .labelSize = static_cast<int>(int64_t{m_nVideoWidth} * 64 / 2048),
                          .labelScale = static_cast<float>(canvas.width) / static_cast<float>(m_nVideoWidth),
                          .label = label};
    for (int index = 0; index < m_nLimit; ++index) {
        const EditRect& entry = m_rects[index];
        if (!entry.used) continue;
        // A positive extra makes the entry a crossing line whatever the edit kind; the outline
        // flag matters only for the others.
        if (entry.extra > 0) {
            drawing.CrossingLine(index, entry, m_bLabelsOn);
        } else if (m_bOutlines) {
            if (entry.p1.x >= 0) drawing.Outline(entry);
        } else {
            drawing.Quad(index, entry, m_bRegionLabels && m_bLabelsOn);
        }
    }
}
