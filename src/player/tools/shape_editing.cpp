// Mouse editing of the intrusion areas (four corners, clicked one after the other) and of the
// crossing lines and the over-line (two ends), in both behaviours that setIllegalStatus selects.
#include <functional>

#include "media/graphs/preview_graph.h"
#include "player/tools/shape_geometry.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr Point kUnset{-1, -1};

}  // namespace

// An area in progress is stored with the corners placed so far; the rest stay unset.
int CVKCameraBase::StoreArea(int index) { return EditPath().EditRectArr(index, QuadRect(SavedShape())); }

int CVKCameraBase::StoreLine(int index, int32_t direction) {
    const Quad saved = SavedShape();
    EditRect line = LineRect(saved[0], saved[1], direction);
    line.p2 = saved[2];
    line.p3 = saved[3];
    return EditPath().EditRectArr(index, line);
}

// Which corner of which area a press or a hover is over; CURSOR_SHAPE_IDLE for none.
int32_t CVKCameraBase::AreaPartAt(Point video, const EditRect& area, bool insideFirst) const {
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    const bool inside = PointInQuad(video, area.p1, area.p2, area.p4, area.p3);
    if (insideFirst && inside) return CURSOR_SHAPE_MOVE;
    if (const std::optional<size_t> corner = NearCorner(video, QuadCorners(area), margin))
        return CURSOR_CORNER_1 + static_cast<int32_t>(*corner);
    return inside ? CURSOR_SHAPE_MOVE : CURSOR_SHAPE_IDLE;
}

// After a press that picked no shape: one starts at the point when the table has room, unless the
// page starts it itself; the page hears which shape is current, and the cursor follows.
void CVKCameraBase::FinishShapePress(Point video, bool hit, bool pageSelects,
                                     const std::function<int()>& start) {
    IRenderPath& path = EditPath();
    if (!hit && !path.IsRectArrFull() && !m_bOSDPicked) {
        SaveShape({video, kUnset, kUnset, kUnset});
        if (pageSelects) {
            m_nCurRegion = -1;
        } else {
            m_nEditState = CURSOR_SHAPE_DRAW;
            m_bShapeInProgress = 1;
            m_nCurRegion = m_nDrawnRegion = start();
            ++m_nShapePoints;
            SendCursor(m_nEditState);
            return;
        }
    } else if (!hit && path.IsRectArrFull() && !m_bOSDPicked) {
        m_nEditState = CURSOR_DENIED;
    }
    TellRegionSelected(m_nCurRegion, false);
    SendCursor(m_nEditState);
}

// Only the shape being drawn goes: the selection may be another shape by now, or none at all, when
// the page selected one meanwhile or began the drawing on a full table.
void CVKCameraBase::AbandonShape() {
    m_bShapeInProgress = 0;
    m_nShapePoints = 0;
    std::fill(std::begin(m_aShapePoints), std::end(m_aShapePoints), -1);
    m_nEditState = CURSOR_SHAPE_IDLE;
    PostCursor(CURSOR_SHAPE_IDLE);
    ClipCursor(nullptr);
    if (m_nDrawnRegion >= 0) EditPath().DelRectArr(m_nDrawnRegion);
    m_nDrawnRegion = -1;
}

// The drawing ends with the point just placed; the page hears which entry holds it.
void CVKCameraBase::FinishDrawing() {
    m_nShapePoints = 0;
    m_nEditState = CURSOR_SHAPE_IDLE;
    m_bShapeInProgress = 0;
    m_nCurRegion = m_nDrawnRegion;
    m_nDrawnRegion = -1;
    TellRegionSelected(m_nCurRegion, false);
}

// The rubber band of the shape being drawn goes into its own entry. A drawing begun on a full
// table has none and stores nothing.
void CVKCameraBase::StoreDrawing(bool area) {
    if (m_nDrawnRegion < 0) return;
    m_nCurRegion = area ? StoreArea(m_nDrawnRegion) : StoreLine(m_nDrawnRegion, -1);
}

long CVKCameraBase::RegionInvasLButtonDown(POINT at) { return RegionInvasPress(at, false); }
long CVKCameraBase::RegionInvasLButtonDownNew(POINT at) { return RegionInvasPress(at, true); }

long CVKCameraBase::RegionInvasPress(POINT at, bool pageSelects) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = EditPath();
    const Point video = ToVideo(at);
    m_ptShapePress = {video.x, video.y};
    Quad saved = SavedShape();
    if (m_bShapeInProgress) {
        bool finished = false;
        switch (m_nShapePoints) {
        case 1:
            if (pageSelects && video == saved[0]) break;
            saved[1] = video;
            m_nShapePoints = 2;
            break;
        case 2:
            if (pageSelects && !OffLineThrough(saved[0], saved[1], video)) break;
            saved[2] = video;
            m_nShapePoints = 3;
            break;
        case 3: {
            const bool accepted = pageSelects ? ConvexFourthPoint(saved[0], saved[1], saved[2], video)
                                              : !OppositeEdgesCross({saved[0], saved[1], saved[2], video});
            if (!accepted) break;
            saved[3] = video;
            finished = true;
            break;
        }
        default:
            m_nEditState = CURSOR_SHAPE_IDLE;
            m_nCurRegion = m_nDrawnRegion = -1;
            m_bShapeInProgress = 0;
            break;
        }
        SaveShape(saved);
        if (m_bShapeInProgress) StoreDrawing(true);
        if (finished) FinishDrawing();
        SendCursor(m_nEditState);
        return 0;
    }

    m_nEditState = CURSOR_SHAPE_IDLE;
    m_nCurRegion = path.GetSelectedRect();
    bool hit = false;
    for (const int index : RegionOrder(path)) {
        const EditRect area = path.GetRectArr(index);
        if (!area.used) continue;
        const int32_t part = AreaPartAt(video, area, false);
        if (part == CURSOR_SHAPE_IDLE) continue;
        m_nEditState = part;
        SaveShape(QuadCorners(area));
        m_nCurRegion = index;
        if (!pageSelects) path.SelectRect(index);
        hit = true;
        break;
    }
    FinishShapePress(video, hit, pageSelects, [this] { return StoreArea(-1); });
    return 0;
}

long CVKCameraBase::BorderDetectLButtonDown(POINT at) { return BorderDetectPress(at, false); }
long CVKCameraBase::BorderDetectLButtonDownNew(POINT at) { return BorderDetectPress(at, true); }

long CVKCameraBase::BorderDetectPress(POINT at, bool pageSelects) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = EditPath();
    const Point video = ToVideo(at);
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    m_ptShapePress = {video.x, video.y};
    m_nEditState = CURSOR_SHAPE_IDLE;
    if (m_bShapeInProgress) {
        if (m_nShapePoints == 1) {
            Quad saved = SavedShape();
            saved[1] = video;
            SaveShape(saved);
            StoreDrawing(false);
            FinishDrawing();
        } else {
            m_bShapeInProgress = 0;
            m_nCurRegion = m_nDrawnRegion = -1;
        }
        SendCursor(m_nEditState);
        return 0;
    }

    m_nCurRegion = path.GetSelectedRect();
    if (m_nCurRegion >= 0) m_nDetectDirection = path.GetRectArr(m_nCurRegion).extra;
    bool hit = false;
    for (const int index : RegionOrder(path)) {
        const EditRect line = path.GetRectArr(index);
        if (!line.used) continue;
        int32_t part = CURSOR_SHAPE_IDLE;
        if (NearPoint(video, line.p1, margin)) {
            part = CURSOR_CORNER_1;
        } else if (NearPoint(video, line.p4, margin)) {
            part = CURSOR_CORNER_2;
        } else if (LineHitOnPress(video, line.p1, line.p4, margin, m_nDisplayWidth)) {
            part = CURSOR_SHAPE_MOVE;
        }
        if (part == CURSOR_SHAPE_IDLE) continue;
        m_nEditState = part;
        SaveShape({line.p1, line.p4, kUnset, kUnset});
        m_nCurRegion = index;
        if (!pageSelects) path.SelectRect(index);
        m_nDetectDirection = line.extra;
        hit = true;
        break;
    }
    FinishShapePress(video, hit, pageSelects, [this] { return StoreLine(-1, m_nDetectDirection); });
    return 0;
}

long CVKCameraBase::InvasionMouseMove(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = EditPath();
    const Point video = ToVideo(at);
    Quad saved = SavedShape();
    if (m_bShapeInProgress) {
        // The next corner follows the mouse until it is clicked.
        if (m_nShapePoints >= 1 && m_nShapePoints <= 3) saved[static_cast<size_t>(m_nShapePoints)] = video;
        SaveShape(saved);
        StoreDrawing(true);
        return 0;
    }
    if (m_ptShapePress.x <= 0 && m_ptShapePress.y <= 0) {
        m_nCurRegion = path.GetSelectedRect();
        for (const int index : RegionOrder(path)) {
            const EditRect area = path.GetRectArr(index);
            if (!area.used) continue;
            const int32_t part = AreaPartAt(video, area, true);
            SendCursor(part == CURSOR_SHAPE_MOVE ? CURSOR_SHAPE_IDLE : part);
            if (part != CURSOR_SHAPE_IDLE) return 0;
        }
        return 0;
    }
    if (!m_bHighlight) {
        PostCursor(CURSOR_DENIED);
        return 1;
    }
    if (m_nEditState == CURSOR_SHAPE_DRAW) {
        StoreDrawing(true);
    } else {
        DragQuad(video);
    }
    return 0;
}

long CVKCameraBase::BorderDetectMouseMove(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = EditPath();
    const Point video = ToVideo(at);
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    Quad saved = SavedShape();
    if (m_bShapeInProgress) {
        if (m_nShapePoints == 1) saved[1] = video;
        SaveShape(saved);
        StoreDrawing(false);
        return 0;
    }
    if (m_ptShapePress.x <= 0 && m_ptShapePress.y <= 0) {
        m_nCurRegion = path.GetSelectedRect();
        for (const int index : RegionOrder(path)) {
            const EditRect line = path.GetRectArr(index);
            if (!line.used) continue;
            const LineHover hover = LineHoverTest(video, line.p1, line.p4, margin);
            if (hover == LINE_HOVER_STOP) return 0;
            if (hover == LINE_HOVER_ON) {
                SendCursor(CURSOR_SHAPE_IDLE);
                return 0;
            }
            if (NearPoint(video, line.p1, margin)) {
                SendCursor(CURSOR_CORNER_1);
                return 0;
            }
            if (NearPoint(video, line.p4, margin)) {
                SendCursor(CURSOR_CORNER_2);
                return 0;
            }
            SendCursor(CURSOR_SHAPE_IDLE);
        }
        return 0;
    }
    if (!m_bHighlight) {
        PostCursor(CURSOR_DENIED);
        return 1;
    }
    if (m_nEditState == CURSOR_SHAPE_DRAW) {
        StoreDrawing(false);
    } else if (m_nEditState == CURSOR_SHAPE_MOVE) {
        const Quad moved = MoveShape(std::span<const Point>(saved).first(2),
                                     {m_ptShapePress.x, m_ptShapePress.y}, video, VideoExtent());
        path.EditRectArr(m_nCurRegion, LineRect(moved[0], moved[1], -1));
    } else if (m_nEditState == CURSOR_CORNER_1 || m_nEditState == CURSOR_CORNER_2) {
        saved[m_nEditState == CURSOR_CORNER_1 ? 0 : 1] = video;
        SaveShape(saved);
        StoreLine(m_nCurRegion, -1);
    }
    return 0;
}

// A dragged corner that makes an area cross itself goes back to where it was pressed.
void CVKCameraBase::ReleaseShape() {
    if (m_bRegionInvasionOn && m_nEditState >= CURSOR_CORNER_1 && m_nEditState <= CURSOR_CORNER_4) {
        Quad saved = SavedShape();
        if (OppositeEdgesCross(saved)) {
            saved[static_cast<size_t>(m_nEditState - CURSOR_CORNER_1)] = {m_ptShapePress.x, m_ptShapePress.y};
            SaveShape(saved);
            StoreArea(m_nCurRegion);
        }
    }
    ClipCursor(nullptr);
    m_nEditState = CURSOR_SHAPE_IDLE;
    m_ptShapePress = {-1, -1};
    SendCursor(CURSOR_SHAPE_IDLE);
}
