#include "media/overlay/region_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vkcamera/values.h"

namespace {

constexpr int64_t kScale = 10'000;
constexpr wchar_t kNumerals[] = L"一二三四五六七八九十";
constexpr wchar_t kAreaWord[] = L"区域";
constexpr wchar_t kLineWord[] = L"界线";
constexpr int kLabelRise = 80;    // a line's label stands this far above its first end
constexpr int kSideOffsetX = 20;  // the side labels beside a line's arrows
constexpr int kSideOffsetY = 80;

struct ToolShape {
    int limit;
    RectDrawMode mode;  // DRAW_NOTHING keeps the mode as it was
    bool covers;
};

ToolShape ShapeOf(RectEditKind kind) {
    switch (kind) {
    case EDIT_ROI: return {1, DRAW_OUTLINES, false};
    case EDIT_REGION_COVER: return {4, DRAW_OUTLINES, true};
    case EDIT_DIGITAL_ZOOM: return {0, DRAW_NOTHING, false};
    case EDIT_MOTION_DETECTION: return {128, DRAW_OUTLINES, true};
    case EDIT_MD_OCCLUDE: return {1, DRAW_OUTLINES, false};
    case EDIT_REGION_INVASION: return {4, DRAW_QUADS, true};
    case EDIT_BORDER_DETECTION: return {4, DRAW_LINES, false};
    case EDIT_OVER_LINE_DETECTION: return {1, DRAW_LINES, false};
    case EDIT_3D_POSITION:
    case EDIT_REGION_FOCUS:
    case EDIT_REGION_EXPOSE: return {1, DRAW_PLAIN_OUTLINES, false};
    case EDIT_PTZ_REGION_COVER: return {1, DRAW_QUADS, true};
    case EDIT_AREA_COMPENSATION: return {1, DRAW_AC_GRID, false};
    case EDIT_WHITE_BALANCE: return {1, DRAW_WB_GRID, false};
    default: return {0, DRAW_NOTHING, false};
    }
}

bool IsUnset(Point point) { return point.x < 0 && point.y < 0; }

std::wstring Numbered(const wchar_t* word, int index) {
    std::wstring text = word;
    if (index >= 0 && index < static_cast<int>(std::size(kNumerals)) - 1) text += kNumerals[index];
    return text;
}

EditRect Unused() { return {}; }

int32_t Rescale(int32_t value, int32_t to, int32_t from) {
    return static_cast<int32_t>(int64_t{value} * (int64_t{to} * kScale / from) / kScale);
}

// The box that the grid's selected cells frame, as the table keeps it: inside the grid lines.
EditRect GridEntry(const PixelEdges& edges, int insetX, int32_t extra) {
    return {.used = true,
            .selected = true,
            .p1 = {edges.left + insetX, edges.top + 1},
            .p2 = {edges.left + insetX, edges.bottom},
            .p3 = {edges.right, edges.top + 1},
            .p4 = {edges.right, edges.bottom},
            .extra = extra};
}

}  // namespace

bool IsWideGlyph(wchar_t c) {
    return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D ||
           c == 0x2026;
}

void CRegionOverlay::SetTargets(IOverlayTables* tables, ICoverScene* scene) {
    m_pTables = tables;
    m_pScene = scene;
}

// Stored regions keep their place in the picture when its size changes.
void CRegionOverlay::SetVideoSize(int width, int height) {
    if (m_nVideoWidth > 0 && m_nVideoHeight > 0 && width > 0 && height > 0 &&
        (width != m_nVideoWidth || height != m_nVideoHeight)) {
        for (int index = 0; index < m_nLimit; ++index) {
            EditRect& rect = m_rects[index];
            for (Point* point : {&rect.p1, &rect.p2, &rect.p3, &rect.p4}) {
                point->x = Rescale(point->x, width, m_nVideoWidth);
                point->y = Rescale(point->y, height, m_nVideoHeight);
            }
        }
    }
    m_nVideoWidth = width;
    m_nVideoHeight = height;
    m_nArrowLength = static_cast<int>(int64_t{std::max(width, 0)} * 128 / 2048);
    if (m_pScene) m_pScene->SetVideoSize(width, height);
    if (m_pTables) m_pTables->EditTables([&](OverlayTables& tables) { tables.SetLineWidths(width); });
}

void CRegionOverlay::SetCoverScale(int scaleX, int scaleY) {
    if (scaleX <= 0 || scaleY <= 0) return;
    if (m_pScene) m_pScene->SetCoverScale(scaleX, scaleY);
    m_nScaleX = scaleX;
    m_nScaleY = scaleY;
}

void CRegionOverlay::SetRectEditType(RectEditKind kind) {
    if (!m_pTables) return;
    const ToolShape shape = ShapeOf(kind);
    m_bQuadLabels = kind != EDIT_PTZ_REGION_COVER;
    m_bCovers = shape.covers;
    m_nLimit = shape.limit;
    if (shape.mode != DRAW_NOTHING || kind == EDIT_NONE) {
        // No tool draws nothing; the zoom keeps what was drawn.
        if (kind == EDIT_NONE) m_nLimit = 0;
        if (shape.mode != DRAW_NOTHING) {
            m_nDrawMode = shape.mode;
            m_pTables->EditTables([&](OverlayTables& tables) { tables.drawMode = shape.mode; });
        }
    }
    if (shape.covers && m_pScene) m_pScene->SetCoversOn();
    if (kind != EDIT_AREA_COMPENSATION && kind != EDIT_WHITE_BALANCE) DelRectArr(-1);
}

void CRegionOverlay::SetRectArrLen(int limit) { m_nLimit = std::clamp(limit, 0, kRegionTableSize); }

int CRegionOverlay::GetSelectedRect() const {
    for (int index = 0; index < m_nLimit; ++index) {
        if (m_rects[index].selected) return index;
    }
    return -1;
}

// A cover goes with its region whatever the tool is now: a cover left by the tool before would
// hide a part of the picture that no table holds any more.
void CRegionOverlay::ClearEntry(int index) {
    m_rects[index] = Unused();
    if (m_pTables) m_pTables->EditTables([&](OverlayTables& tables) { tables.ClearItem(index); });
    if (m_pScene) m_pScene->ClearCover(index);
}

void CRegionOverlay::DelRectArr(int index) {
    m_nMaxIndex = -1;
    if (!m_pTables) return;
    if (index < 0) {
        m_nUsed = 0;
        for (int entry = 0; entry < kRegionTableSize; ++entry) ClearEntry(entry);
    } else if (index < m_nLimit && m_nUsed > 0) {
        // Only an entry in use counts: the page may name one that is free.
        if (m_rects[index].used) --m_nUsed;
        ClearEntry(index);
        // The nearest region before it, going round, is the selected one now.
        for (int step = 1; step <= m_nLimit; ++step) {
            EditRect& before = m_rects[(index - step + m_nLimit) % m_nLimit];
            if (before.used) {
                before.selected = true;
                break;
            }
        }
    }
    Redraw();
}

EditRect CRegionOverlay::GetRectArr(int index) const {
    return index >= 0 && index < m_nLimit ? m_rects[index] : Unused();
}

int CRegionOverlay::EditRectArr(int index, const EditRect& rect) {
    if (index == -1) {
        if (m_nUsed >= m_nLimit) return -1;
        const auto free = std::find_if(m_rects.begin(), m_rects.begin() + m_nLimit,
                                       [](const EditRect& entry) { return !entry.used; });
        if (free == m_rects.begin() + m_nLimit) return -1;
        index = static_cast<int>(free - m_rects.begin());
    } else if (index < 0 || index >= m_nLimit) {
        return -1;
    }
    EditRect& entry = m_rects[index];
    if (rect.p1 == rect.p4) {
        if (entry.used) --m_nUsed;
        entry.used = false;
        return -1;
    }
    if (!entry.used) ++m_nUsed;
    entry.used = true;
    entry.p1 = rect.p1;
    entry.p2 = rect.p2;
    entry.p3 = rect.p3;
    entry.p4 = rect.p4;
    if (rect.extra >= 0) entry.extra = rect.extra;
    if (rect.selected) {
        SelectRect(index);
    } else {
        entry.selected = false;
        Redraw();
    }
    return index;
}

void CRegionOverlay::SelectRect(int index) {
    if (index < 0 || index >= m_nLimit || !m_rects[index].used) return;
    for (int entry = 0; entry < m_nLimit; ++entry) m_rects[entry].selected = entry == index;
    Redraw();
}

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
        if (m_nDrawMode == DRAW_LINES || m_bQuadLabels) {
            m_pTables->SetLabels(labels, static_cast<int>(int64_t{std::max(m_nVideoWidth, 0)} * 64 / 2048));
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
        m_nMaxIndex = std::max(m_nMaxIndex, index);
        const std::array<Point, 4> corners = {rect.p1, rect.p3, rect.p4, rect.p2};
        m_pTables->EditTables(
            [&](OverlayTables& tables) { tables.SetOutline(index, corners, rect.selected); });
        if (m_bCovers) m_pScene->SetCover(index, corners, rect.selected);
    }
    if (m_nMaxIndex >= 0) {
        m_pTables->EditTables([&](OverlayTables& tables) { tables.maxOutline = m_nMaxIndex; });
    }
}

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
    AddLabel(labels, Numbered(kAreaWord, index), anchor);
}

void CRegionOverlay::DrawLine(int index, const EditRect& line, std::vector<LabelRecord>& labels) const {
    const Point a = line.p1;
    const Point b = line.p4;
    if (a.x < 0 || a.y < 0 || b.x < 0 || b.y < 0) return;
    const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double ratio = static_cast<double>(m_nScaleY) / m_nScaleX;
    const double angle = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(b.x) - a.x);
    const double length = m_nArrowLength;
    const double wing = length * 0.25;
    const double s = std::sin(angle);
    const double c = std::cos(angle);

    struct Arrow {
        Point tip, half, wing1, wing2;
    };
    const auto arrow = [&](double sign) {
        Arrow result;
        result.tip = {static_cast<int32_t>(middle.x + sign * length * s / ratio),
                      static_cast<int32_t>(middle.y + sign * length * c * ratio)};
        const Point head{(middle.x + result.tip.x) / 2, (middle.y + result.tip.y) / 2};
        result.wing1 = {static_cast<int32_t>(head.x + wing * c / ratio),
                        static_cast<int32_t>(head.y - wing * s / ratio)};
        result.wing2 = {static_cast<int32_t>(head.x - wing * c / ratio),
                        static_cast<int32_t>(head.y + wing * s / ratio)};
        result.half = {(result.wing1.x + result.wing2.x) / 2, (result.wing1.y + result.wing2.y) / 2};
        return result;
    };

    // The side labels stand beside the middle or a wing, by the quadrant of the line's angle: the
    // first label by this offset, the second by its opposite, each at the first wing of an arrow
    // in the quadrants to the right and at the second in those to the left.
    const bool right = angle < std::numbers::pi / 2 && angle >= -std::numbers::pi / 2;
    const int dx = angle >= 0 ? kSideOffsetX : -kSideOffsetX;
    const int dy = right ? kSideOffsetY : -kSideOffsetY;
    const auto first = [&](Point from) { return Point{from.x + dx, from.y + dy}; };
    const auto second = [&](Point from) { return Point{from.x - dx, from.y - dy}; };
    const auto wingOf = [&](const Arrow& one) { return right ? one.wing1 : one.wing2; };

    PolylineItem item{.selected = line.selected, .used = true};
    Point sideA;
    Point sideB;
    const auto store = [&](auto... points) {
        const Point path[] = {points...};
        item.count = static_cast<int32_t>(std::size(path));
        std::copy(std::begin(path), std::end(path), item.points.begin());
    };
    switch (line.extra) {
    case DETECT_A_TO_B: {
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
    default: item.used = false; break;
    }
    if (index < kCrossingLineCount) {
        m_pTables->EditTables([&](OverlayTables& tables) { tables.lines[index] = item; });
    }
    if (item.used) {
        AddLabel(labels, L"A", sideA);
        AddLabel(labels, L"B", sideB);
    }
    if (m_bLabelsOn) AddLabel(labels, Numbered(kLineWord, index), {a.x, a.y - kLabelRise});
}

void CRegionOverlay::AddLabel(std::vector<LabelRecord>& labels, std::wstring text, Point at) const {
    if (static_cast<int>(labels.size()) >= kLabelCapacity) return;
    text.resize(std::min(text.size(), kLabelTextLength));
    const int64_t height = int64_t{std::max(m_nVideoWidth, 0)} * 64 / 2048;
    int64_t width = m_nExtraWidth;
    for (const wchar_t c : text) width += m_nCharSpacing + (IsWideGlyph(c) ? height : height / 2);
    const int64_t x = std::max<int64_t>(std::min<int64_t>(at.x, m_nVideoWidth - width), 0);
    const int64_t y = std::max<int64_t>(std::min<int64_t>(at.y, m_nVideoHeight - height), 0);
    labels.push_back(
        {{static_cast<int32_t>(x), static_cast<int32_t>(y)}, static_cast<int32_t>(width), std::move(text)});
}

void CRegionOverlay::SetLabelSpacing(int characterSpacing, int extraWidth) {
    m_nCharSpacing = characterSpacing;
    m_nExtraWidth = extraWidth;
}

// ---- The grids ----

void CRegionOverlay::SetGridOn(GridKind grid, bool on) {
    if (!m_pTables) return;
    m_pTables->EditTables([&](OverlayTables& tables) { (grid == GRID_AC ? tables.acOn : tables.wbOn) = on; });
}

void CRegionOverlay::SetGridReso(GridKind grid, int columns, int rows) {
    if (!m_pTables) return;
    m_pTables->EditTables([&](OverlayTables& tables) {
        (grid == GRID_AC ? tables.acGrid : tables.wbGrid)
            .SetReso(columns, rows, m_nVideoWidth, m_nVideoHeight);
    });
}

void CRegionOverlay::SetGridRect(GridKind grid, const Box& cells) {
    if (!m_pTables) return;
    std::optional<PixelEdges> edges;
    const GridSelection selection{cells.x, cells.y, cells.x + cells.width, cells.y + cells.height};
    m_pTables->EditTables([&](OverlayTables& tables) {
        edges = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).SetRect(selection);
    });
    if (!edges) return;
    m_rects[0] = GridEntry(*edges, 1, m_rects[0].extra);
    m_nUsed = 1;
    (grid == GRID_AC ? m_acRect : m_wbRect) = m_rects[0];
}

Box CRegionOverlay::GetGridRect(GridKind grid) const {
    GridSelection selection;
    if (m_pTables) {
        m_pTables->EditTables([&](OverlayTables& tables) {
            selection = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).selection;
        });
    }
    return {selection.columnFirst, selection.rowFirst, selection.columnLast - selection.columnFirst,
            selection.rowLast - selection.rowFirst};
}

void CRegionOverlay::SnapGrid(GridKind grid) {
    EditRect& entry = m_rects[0];
    if (entry.p1.x < 0 || entry.p1.y < 0 || entry.p4.x < 0 || entry.p4.y < 0) return;
    std::optional<PixelEdges> edges;
    const PixelEdges from{entry.p1.x, entry.p1.y, entry.p4.x, entry.p4.y};
    m_pTables->EditTables(
        [&](OverlayTables& tables) { edges = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).Snap(from); });
    if (!edges) return;
    m_pTables->ReportGridSnap(grid, *edges);
    entry = GridEntry(*edges, 2, entry.extra);
    (grid == GRID_AC ? m_acRect : m_wbRect) = entry;
}
