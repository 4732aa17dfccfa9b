// Mouse editing of the rectangle tools, of the PTZ covers and of the OSD boxes.
#include "media/graphs/preview_graph.h"
#include "player/tools/shape_geometry.h"
#include "vkcamera/camera_base.h"

Point CVKCameraBase::SnapPress(Point video) const {
    return SnapToGrid(video, SnapCell(VideoExtent(), {m_nGridColumns, m_nGridRows}));
}

void CVKCameraBase::SetEditRef(const RectGrab& grab) {
    m_nEditState = grab.state;
    std::copy(grab.ref.begin(), grab.ref.end(), std::begin(m_aEditRef));
}

long CVKCameraBase::RectLButtonDown(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = ToVideo(at);
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    const Point snapped = SnapPress(video);
    m_nEditState = CURSOR_IDLE;
    m_nCurRegion = path.GetSelectedRect();
    const bool gridTool = m_bAreaCompensationOn == 1 || m_bWhiteBalanceOn == 1;

    for (const int index : RegionOrder(path)) {
        const EditRect rect = path.GetRectArr(index);
        if (!rect.used) continue;
        const RectPart part = HitRect(video, rect.p1, rect.p4, margin);
        if (part == RECT_INSIDE && !gridTool) {
            SetEditRef(GrabRect(part, rect.p1, rect.p4, snapped));
            m_nCurRegion = index;
            path.SelectRect(index);
            PostToWindow(m_hWnd, WM_PLAYER_REGION_SELECT, index);
            break;
        }
        // A rectangle thinner than the margins is taken by both side edges at once, which grab
        // nothing.
        if (part != RECT_MISS && part != RECT_INSIDE) {
            if (part != RECT_OPPOSITE_EDGES) SetEditRef(GrabRect(part, rect.p1, rect.p4, snapped));
            m_nCurRegion = index;
            path.SelectRect(index);
            break;
        }
        if (m_nACWBActive != 0 && PickGridRect(at, video, margin)) break;
    }
    if (m_nEditState == CURSOR_IDLE && !m_bOSDPicked) {
        if (!path.IsRectArrFull()) {
            SetEditRef(StartRect(snapped));
            m_nCurRegion = -1;
        } else {
            m_nEditState = CURSOR_FULL;
        }
    }
    SendCursor(m_nEditState);
    return 0;
}

// A press inside the other grid's rectangle makes that one the edited one.
bool CVKCameraBase::PickGridRect(POINT at, Point video, Point margin) {
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const GridKind active = m_nACWBActive == GRID_AC ? GRID_AC : GRID_WB;
    const GridKind other = active == GRID_AC ? GRID_WB : GRID_AC;
    for (const GridKind grid : {active, other}) {
        const EditRect region = path.GetGridRegion(grid);
        if (!InsideShrunk(video, region.p1, region.p4, margin)) continue;
        m_ptACWBPress = at;
        m_nEditState = CURSOR_MOVE;
        if (grid == other) {
            m_nACWBActive = other;
            PostToWindow(m_hWnd, WM_PLAYER_AC_WB_CHANGED, other == GRID_AC ? 11 : 12);
            path.SetGridRect(other, path.GetGridRect(other));
        }
        return true;
    }
    return false;
}

long CVKCameraBase::RectMouseMove(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = WindowToVideoBySize({at.x, at.y}, VideoExtent(), {m_nDisplayWidth, m_nDisplayHeight});
    const Point snapped = SnapPress(video);
    if (m_nEditState == CURSOR_MOVE && (m_bAreaCompensationOn == 1 || m_bWhiteBalanceOn == 1)) {
        StepGrid(at);
        return 0;
    }
    if (m_nEditState == CURSOR_SIZE_NS) m_aEditRef[3] = snapped.y;
    if (m_nEditState == CURSOR_SIZE_WE) m_aEditRef[2] = snapped.x;
    RectGrab grab{static_cast<CursorKind>(m_nEditState),
                  {m_aEditRef[0], m_aEditRef[1], m_aEditRef[2], m_aEditRef[3]}};
    const std::optional<Diagonal> corners = DragRect(grab, snapped, VideoExtent());
    if (!corners) return 0;
    EditRect rect = RectOf(*corners);
    // A new rectangle stays unselected until the button is let go.
    rect.selected = m_nEditState != CURSOR_CREATE;
    rect.extra = -1;
    const int stored = path.EditRectArr(m_nCurRegion, rect);
    if (m_nEditState == CURSOR_CREATE) m_nCurRegion = stored;
    return 0;
}

// The AC or WB rectangle moves in whole cells of its grid.
void CVKCameraBase::StepGrid(POINT at) {
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const GridKind grid = m_nACWBActive == GRID_AC ? GRID_AC : GRID_WB;
    const GridSize cells =
        grid == GRID_AC ? GridSize{m_nACColumns, m_nACRows} : GridSize{m_nWBColumns, m_nWBRows};
    const EditRect region = path.IsActive() ? path.GetGridRegion(grid) : EditRect{.p1 = {0, 0}, .p4 = {0, 0}};
    const std::optional<GridStep> step =
        StepGridRect({m_ptACWBPress.x, m_ptACWBPress.y}, {at.x, at.y}, {m_nDisplayWidth, m_nDisplayHeight},
                     VideoExtent(), cells, region.p1, region.p4);
    if (!step) return;
    if (step->stepped) {
        PostToWindow(m_hWnd, WM_PLAYER_AC_WB_CHANGED, m_nACWBActive);
        m_ptACWBPress = at;
    }
    path.SetGridRect(grid, step->cells);
}

long CVKCameraBase::RectPTZLButtonDown(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = ToVideo(at);
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    m_ptShapePress = {video.x, video.y};
    m_nEditState = CURSOR_IDLE;
    m_nCurRegion = path.GetSelectedRect();
    for (const int index : RegionOrder(path)) {
        const EditRect cover = path.GetRectArr(index);
        if (!cover.used) continue;
        const Quad corners = QuadCorners(cover);
        int32_t state = CURSOR_IDLE;
        if (const std::optional<size_t> corner = NearCorner(video, corners, margin)) {
            state = CURSOR_CORNER_1 + static_cast<int32_t>(*corner);
        } else if (PointInQuad(video, cover.p1, cover.p2, cover.p4, cover.p3)) {
            state = CURSOR_SHAPE_MOVE;
        }
        if (state == CURSOR_IDLE) continue;
        m_nEditState = state;
        SaveShape(corners);
        m_nCurRegion = index;
        path.SelectRect(index);
        break;
    }
    if (m_nEditState == CURSOR_IDLE && m_nRegionCoverPTZLimit == 0 && !path.IsRectArrFull() &&
        !m_bOSDPicked) {
        SetEditRef(StartRect(SnapPress(video)));
        m_nCurRegion = -1;
    }
    SendCursor(m_nEditState);
    return 0;
}

long CVKCameraBase::RectPTZLMouseMove(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = ToVideo(at);
    if (m_nEditState == CURSOR_CREATE) {
        EditRect rect = RectOf(CalcStartEndPos({m_aEditRef[0], m_aEditRef[1]}, video, VideoExtent()));
        rect.selected = true;
        m_nCurRegion = path.EditRectArr(m_nCurRegion, rect);
    } else {
        DragQuad(video);
    }
    return 0;
}

// The whole quadrilateral follows the mouse from the press, or the corner pressed does; a corner
// that would fold the shape stays where it is, so that it remains strictly convex. A PTZ cover's
// corner moves only while its diagonals cross, the test that its release makes.
void CVKCameraBase::DragQuad(Point video) {
    Quad saved = SavedShape();
    if (m_nEditState == CURSOR_SHAPE_MOVE) {
        m_pPreviewGraph->RenderPath().EditRectArr(
            m_nCurRegion,
            QuadRect(MoveShape(saved, {m_ptShapePress.x, m_ptShapePress.y}, video, VideoExtent())));
    } else if (m_nEditState >= CURSOR_CORNER_1 && m_nEditState <= CURSOR_CORNER_4) {
        const auto corner = static_cast<size_t>(m_nEditState - CURSOR_CORNER_1);
        const bool keeps = m_bRegionCoverPTZOn ? DiagonalsCrossWithCorner(saved, corner, video)
                                               : ConvexWithCorner(saved, corner, video);
        if (!keeps) return;
        saved[corner] = video;
        SaveShape(saved);
        StoreArea(m_nCurRegion);
    }
}

void CVKCameraBase::ReleasePTZCover() {
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    if (m_nEditState == CURSOR_CREATE) {
        path.SelectRect(m_nCurRegion);
        if (m_hWnd) SendMessageW(m_hWnd, WM_PLAYER_PTZ_COVER_EDIT, 1, 0);
    }
    if (m_nEditState >= CURSOR_CORNER_1 && m_nEditState <= CURSOR_CORNER_4 && !DiagonalsCross(SavedShape())) {
        Quad restored = SavedShape();
        restored[static_cast<size_t>(m_nEditState - CURSOR_CORNER_1)] = {m_ptShapePress.x, m_ptShapePress.y};
        SaveShape(restored);
        path.EditRectArr(m_nCurRegion, QuadRect(restored));
    }
    std::fill(std::begin(m_aEditRef), std::end(m_aEditRef), -1);
    m_nEditState = CURSOR_SHAPE_IDLE;
    m_ptShapePress = {-1, -1};
    SendCursor(CURSOR_SHAPE_IDLE);
}

void CVKCameraBase::calcStartEndPos(POINT a, POINT b, POINT* start, POINT* end) {
    if (!start || !end) return;
    const Diagonal corners = CalcStartEndPos({a.x, a.y}, {b.x, b.y}, VideoExtent());
    *start = {corners.start.x, corners.start.y};
    *end = {corners.end.x, corners.end.y};
}

void CVKCameraBase::calcRegionPos(int* x, int* y, int width, int height) {
    if (!x || !y) return;
    const Point placed = CalcRegionPos({*x, *y}, {width, height}, VideoExtent());
    *x = placed.x;
    *y = placed.y;
}

Quad CVKCameraBase::SavedShape() const {
    Quad shape;
    for (size_t i = 0; i < shape.size(); ++i) shape[i] = {m_aShapePoints[2 * i], m_aShapePoints[2 * i + 1]};
    return shape;
}

void CVKCameraBase::SaveShape(const Quad& shape) {
    for (size_t i = 0; i < shape.size(); ++i) {
        m_aShapePoints[2 * i] = shape[i].x;
        m_aShapePoints[2 * i + 1] = shape[i].y;
    }
}

// ---- The OSD boxes, which the page may drag while any is shown ----

long CVKCameraBase::OSDLButtonDown(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = ToVideo(at);
    const auto pick = [&](int32_t& dragging, const Box& box) {
        if (!InsideBox(video, box)) return false;
        dragging = 1;
        m_ptOSDDragOffset = {video.x - box.x, video.y - box.y};
        m_bOSDPicked = 1;
        PostCursor(CURSOR_MOVE);
        return true;
    };
    for (int index = 0; index < kOSDTitleCount; ++index) {
        PlayerOSDSlot& title = m_osdTitles[index];
        title.dragging = 0;
        if (path.IsActive()) {
            const Box box = path.GetOSDTitlePos(index);
            title.x = box.x;
            title.y = box.y;
            title.width = box.width;
            title.height = box.height;
        }
        if (title.show == 1 && pick(title.dragging, {title.x, title.y, title.width, title.height})) return 0;
    }
    m_osdTime.dragging = 0;
    const Box box = path.GetOSDTimePos();
    m_osdTime.x = box.x;
    m_osdTime.y = box.y;
    m_osdTime.width = box.width;
    m_osdTime.height = box.height;
    if (m_osdTime.show) pick(m_osdTime.dragging, box);
    return 0;
}

long CVKCameraBase::OSDMouseMove(POINT at) {
    if (!m_pPreviewGraph) return 0;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const Point video = ToVideo(at);
    const Point corner{video.x - m_ptOSDDragOffset.x, video.y - m_ptOSDDragOffset.y};
    const Extent frame = VideoExtent();
    const auto keepInside = [&](int32_t width, int32_t height) {
        return Point{std::clamp(corner.x, 0, std::max(frame.width - width, 0)),
                     std::clamp(corner.y, 0, std::max(frame.height - height, 0))};
    };
    if (m_osdTime.dragging) {
        const Point placed = keepInside(m_osdTime.width, m_osdTime.height);
        m_osdTime.x = placed.x;
        m_osdTime.y = placed.y;
        path.MoveTimeOSD(placed);
        return 0;
    }
    for (int index = 0; index < kOSDTitleCount; ++index) {
        PlayerOSDSlot& title = m_osdTitles[index];
        if (!title.dragging) continue;
        const Point placed = keepInside(title.width, title.height);
        title.x = placed.x;
        title.y = placed.y;
        path.MoveOSDTitle(index, placed);
    }
    return 0;
}
