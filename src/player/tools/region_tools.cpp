// The region tools of the page: their switches, and the add, delete, read-back and count members,
// in script units of 1/10,000 of the picture. The regions live in the renderer path's table.
#include <cstring>

#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "player/tools/shape_geometry.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr long kAccepted = 0;
constexpr long kRefused = 1;

}  // namespace

// A tool goes on only while no other tool and no full screen is: otherwise the switch stays off and
// the call still succeeds, as the page reads the switch back to learn it.
long CVKCameraBase::SwitchTool(int32_t& field, int32_t kind, long value) {
    if (!m_pPreviewGraph) return kRefused;
    field = 0;
    // A shape left half-drawn would keep the mouse confined and take the next tool's first press.
    if (m_bShapeInProgress && !ShapeToolOn()) AbandonShape();
    if (!chkConflict()) return kAccepted;
    field = value;
    if (value == 0) m_pPreviewGraph->RenderPath().SetRectEditType(EDIT_NONE);
    if (value == 1) m_pPreviewGraph->RenderPath().SetRectEditType(static_cast<RectEditKind>(kind));
    return kAccepted;
}

long CVKCameraBase::put_bROIOn(long on) { return SwitchTool(m_bROIOn, EDIT_ROI, on); }
long CVKCameraBase::put_bRegionCoverOn(long on) {
    return SwitchTool(m_bRegionCoverOn, EDIT_REGION_COVER, on);
}
long CVKCameraBase::put_MDOccludeOn(long on) { return SwitchTool(m_bMDOccludeOn, EDIT_MD_OCCLUDE, on); }
long CVKCameraBase::put_RegionInvasion(long on) {
    return SwitchTool(m_bRegionInvasionOn, EDIT_REGION_INVASION, on);
}
long CVKCameraBase::put_BorderDetection(long on) {
    return SwitchTool(m_bBorderDetectionOn, EDIT_BORDER_DETECTION, on);
}
long CVKCameraBase::put_OverLineDetectionOn(long on) {
    return SwitchTool(m_bOverLineDetectionOn, EDIT_OVER_LINE_DETECTION, on);
}
long CVKCameraBase::put_b3DPositionOn(long on) { return SwitchTool(m_b3DPositionOn, EDIT_3D_POSITION, on); }
long CVKCameraBase::put_bRegionFocusOn(long on) {
    return SwitchTool(m_bRegionFocusOn, EDIT_REGION_FOCUS, on);
}
long CVKCameraBase::put_bRegionExposeOn(long on) {
    return SwitchTool(m_bRegionExposeOn, EDIT_REGION_EXPOSE, on);
}
long CVKCameraBase::put_bRegionCoverPTZOn(long on) {
    return SwitchTool(m_bRegionCoverPTZOn, EDIT_PTZ_REGION_COVER, on);
}

long CVKCameraBase::get_bROIOn(long* on) { return ReturnValue(on, m_bROIOn); }
long CVKCameraBase::get_bRegionCoverOn(long* on) { return ReturnValue(on, m_bRegionCoverOn); }
long CVKCameraBase::get_MDOccludeOn(long* on) { return ReturnValue(on, m_bMDOccludeOn); }
long CVKCameraBase::get_RegionInvasion(int* on) { return ReturnValue(on, m_bRegionInvasionOn); }
long CVKCameraBase::get_BorderDetection(int* on) { return ReturnValue(on, m_bBorderDetectionOn); }
long CVKCameraBase::get_b3DPositionOn(long* on) { return ReturnValue(on, m_b3DPositionOn); }
long CVKCameraBase::get_bRegionFocusOn(long* on) { return ReturnValue(on, m_bRegionFocusOn); }
long CVKCameraBase::get_bRegionExposeOn(long* on) { return ReturnValue(on, m_bRegionExposeOn); }
long CVKCameraBase::get_bRegionCoverPTZOn(long* on) { return ReturnValue(on, m_bRegionCoverPTZOn); }

// Off keeps the renderer's kind and its rectangles until another tool is switched.
long CVKCameraBase::MotionDetection(long mode) {
    if (!m_pPreviewGraph) return kRefused;
    m_nMotionDetectionMode = 0;
    if (chkConflict() && mode == MOTION_DETECTION_EDIT) {
        m_pPreviewGraph->RenderPath().SetRectEditType(EDIT_MOTION_DETECTION);
        m_nMotionDetectionMode = MOTION_DETECTION_EDIT;
    }
    return kAccepted;
}

long CVKCameraBase::put_MotionDetecArrLen(long length) {
    m_nMotionDetecArrLen = length;
    return kAccepted;
}

void CVKCameraBase::SetRectArrLen(int limit) {
    if (m_pPreviewGraph && limit > 0) m_pPreviewGraph->RenderPath().SetRectArrLen(limit);
}

IRenderPath* CVKCameraBase::ToolPath() const {
    return m_pPreviewGraph ? &m_pPreviewGraph->RenderPath() : nullptr;
}

bool CVKCameraBase::CanAddRegion(bool toolOn, bool testFull) const {
    IRenderPath* path = ToolPath();
    return path && toolOn && !(testFull && path->IsRectArrFull()) && m_pPreviewGraph->IsVideoRunning();
}

long CVKCameraBase::AddScriptRect(bool toolOn, long x, long y, long w, long h, bool rounded) {
    const bool motion = rounded;  // the motion rectangles are rounded and never tested for room
    if (!CanAddRegion(toolOn, !motion)) return kRefused;
    const Box page{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                   static_cast<int32_t>(h)};
    const Extent frame{m_videoFormat.width, m_videoFormat.height};
    ToolPath()->EditRectArr(-1, rounded ? PageBoxToRectRounded(page, frame) : PageBoxToRect(page, frame));
    return kAccepted;
}

long CVKCameraBase::addROIRect(long x, long y, long w, long h) { return AddScriptRect(m_bROIOn, x, y, w, h); }
long CVKCameraBase::addRegionCoverRect(long x, long y, long w, long h) {
    return AddScriptRect(m_bRegionCoverOn, x, y, w, h);
}
long CVKCameraBase::addMDOccludeRect(long x, long y, long w, long h) {
    return AddScriptRect(m_bMDOccludeOn, x, y, w, h);
}
long CVKCameraBase::addMDRect(long x, long y, long w, long h) {
    return AddScriptRect(m_nMotionDetectionMode == MOTION_DETECTION_EDIT, x, y, w, h, true);
}

// The number is no index: the selected region goes, or all of them for a negative one.
long CVKCameraBase::DeleteRegion(bool toolOn, long n, bool tellSelection) {
    IRenderPath* path = ToolPath();
    if (!path || !toolOn) return kRefused;
    const int selected = path->GetSelectedRect();
    if (n < 0) {
        path->DelRectArr(-1);
    } else if (selected >= 0) {
        path->DelRectArr(selected);
    }
    if (tellSelection && m_hWnd) {
        const int now = n < 0 ? -1 : path->GetSelectedRect();
        SendMessageW(m_hWnd, WM_PLAYER_REGION_SELECT, static_cast<WPARAM>(now < 0 ? 0 : now), 0);
    }
    return kAccepted;
}

long CVKCameraBase::delROIArr(long n) { return DeleteRegion(m_bROIOn, n, true); }
long CVKCameraBase::delRegionCoverArr(long n) { return DeleteRegion(m_bRegionCoverOn, n, false); }
long CVKCameraBase::delMDRect(long n) {
    return DeleteRegion(m_nMotionDetectionMode == MOTION_DETECTION_EDIT, n, false);
}
long CVKCameraBase::delRegionInvasionArr(long n) { return DeleteRegion(m_bRegionInvasionOn, n, true); }
long CVKCameraBase::delBorderDetectionArr(long n) { return DeleteRegion(m_bBorderDetectionOn, n, true); }
long CVKCameraBase::delOverLineDetectionArr(long n) { return DeleteRegion(m_bOverLineDetectionOn, n, false); }

long CVKCameraBase::delMDOccludeRect() {
    IRenderPath* path = ToolPath();
    if (!path || !m_bMDOccludeOn) return kRefused;
    path->DelRectArr(-1);
    return kAccepted;
}

long CVKCameraBase::ReadScriptRect(bool toolOn, long index, bool alignPosition, long* x, long* y, long* w,
                                   long* h) {
    IRenderPath* path = ToolPath();
    if (!path || !toolOn || index < 0 || index >= path->GetRectArrLen() || !m_pPreviewGraph->IsVideoRunning())
        return kRefused;
    if (!x || !y || !w || !h) return kRefused;
    const EditRect rect = path->GetRectArr(static_cast<int>(index));
    if (!rect.used) {
        *x = *y = *w = *h = -1;
        return kAccepted;
    }
    const Extent frame{m_videoFormat.width, m_videoFormat.height};
    Box page = RectToPage(rect.p1, rect.p4, frame);
    // The position may be aligned as the camera places areas; the size is measured unaligned.
    if (alignPosition) {
        const Box aligned = RectToPage(AlignForCamera(rect.p1), rect.p4, frame);
        page.x = aligned.x;
        page.y = aligned.y;
    }
    page = ClampPageBox(page);
    *x = page.x;
    *y = page.y;
    *w = page.width;
    *h = page.height;
    return kAccepted;
}

long CVKCameraBase::getROIRectPos(long index, long* x, long* y, long* w, long* h) {
    return ReadScriptRect(m_bROIOn, index, false, x, y, w, h);
}
long CVKCameraBase::getMDPos(long index, long* x, long* y, long* w, long* h) {
    return ReadScriptRect(m_nMotionDetectionMode == MOTION_DETECTION_EDIT, index, false, x, y, w, h);
}
long CVKCameraBase::getRegionCoverPos(long index, long* x, long* y, long* w, long* h) {
    return ReadScriptRect(m_bRegionCoverOn, index, true, x, y, w, h);
}

long CVKCameraBase::getMDOccludePos(long* x, long* y, long* w, long* h) {
    IRenderPath* path = ToolPath();
    if (!path || !m_bMDOccludeOn || !m_pPreviewGraph->IsVideoRunning()) return kRefused;
    if (!x || !y || !w || !h) return kRefused;
    const EditRect rect = path->GetRectArr(0);
    if (!path->IsActive() || !rect.used) {
        *x = *y = *w = *h = -1;
        return kAccepted;
    }
    const Box page = RectToPage(rect.p1, rect.p4, Extent{m_videoFormat.width, m_videoFormat.height});
    *x = page.x;
    *y = page.y;
    *w = page.width;
    *h = page.height;
    return kAccepted;
}

// The limit of the table, not the regions in use.
template <class Out>
long CVKCameraBase::ReadRegionLimit(bool toolOn, Out* out) {
    IRenderPath* path = ToolPath();
    if (!path || !toolOn) return kRefused;
    return ReturnValue(out, path->GetRectArrLen());
}

long CVKCameraBase::get_ROIArrLen(long* out) { return ReadRegionLimit(m_bROIOn, out); }
long CVKCameraBase::get_RegionCoverArrLen(long* out) { return ReadRegionLimit(m_bRegionCoverOn, out); }
long CVKCameraBase::get_MDArrLen(long* out) {
    return ReadRegionLimit(m_nMotionDetectionMode == MOTION_DETECTION_EDIT, out);
}
long CVKCameraBase::get_RegionInvasionArrLen(int* out) { return ReadRegionLimit(m_bRegionInvasionOn, out); }
long CVKCameraBase::get_BorderDetectionArrLen(int* out) { return ReadRegionLimit(m_bBorderDetectionOn, out); }
long CVKCameraBase::get_OverLineDetectionArrLen(long* out) {
    return ReadRegionLimit(m_bOverLineDetectionOn, out);
}

// ---- Privacy covers of PTZ positions ----

long CVKCameraBase::put_RegionCoverPTZLimit(long limit) {
    if (!m_pPreviewGraph) return kRefused;
    m_nRegionCoverPTZLimit = limit;
    return kAccepted;
}

long CVKCameraBase::get_RegionCoverPTZLimit(long* limit) {
    return ReturnValue(limit, m_nRegionCoverPTZLimit);
}

long CVKCameraBase::get_curPTZRegionCoverCnt(long* count) {
    IRenderPath* path = ToolPath();
    if (!path) return kRefused;
    long used = 0;
    for (int index = path->GetRectArrLen() - 1; index >= 0; --index) used += path->GetRectArr(index).used;
    return ReturnValue(count, used);
}

long CVKCameraBase::startPTZRegionCoverEdit(long x1, long y1, long x2, long y2, long x3, long y3, long x4,
                                            long y4) {
    if (!CanAddRegion(m_bRegionCoverPTZOn, true)) return kRefused;
    m_nCurRegion = ToolPath()->EditRectArr(-1, QuadFromPage({x1, y1, x2, y2, x3, y3, x4, y4}));
    if (m_hWnd) SendMessageW(m_hWnd, WM_PLAYER_PTZ_COVER_EDIT, 2, 0);
    return kAccepted;
}

long CVKCameraBase::endPTZRegionCoverEdit(long index, int* corners, unsigned count) {
    if (!ReadShape(m_bRegionCoverPTZOn, index, corners, count, kQuadCoordinates, IsVideoPlaying()))
        return kRefused;
    IRenderPath& path = *ToolPath();
    if (path.GetRectArr(static_cast<int>(index)).used) path.DelRectArr(static_cast<int>(index));
    if (m_hWnd) SendMessageW(m_hWnd, WM_PLAYER_PTZ_COVER_EDIT, 0, 0);
    return kAccepted;
}

EditRect CVKCameraBase::QuadFromPage(const std::array<long, 8>& xy) const {
    const Extent frame{m_videoFormat.width, m_videoFormat.height};
    Quad corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        corners[i] =
            PointToPixels({static_cast<int32_t>(xy[2 * i]), static_cast<int32_t>(xy[2 * i + 1])}, frame);
    }
    return QuadRect(corners);
}

// Writes the corners of a quadrilateral (c1 to c4) or the ends of a line, aligned and in script
// units; -1 throughout for a slot not in use. False when refused, with nothing written.
bool CVKCameraBase::ReadShape(bool toolOn, long index, int* out, unsigned count, unsigned wanted,
                              bool videoRunning) {
    IRenderPath* path = ToolPath();
    if (!path || !toolOn || index < 0 || index >= path->GetRectArrLen() || !videoRunning || count != wanted ||
        !out) {
        return false;
    }
    const EditRect shape = path->GetRectArr(static_cast<int>(index));
    const Quad corners = QuadCorners(shape);
    const Point ends[] = {shape.p1, shape.p4};
    const std::span<const Point> points =
        wanted == kQuadCoordinates ? std::span<const Point>(corners) : std::span<const Point>(ends);
    const Extent frame{m_videoFormat.width, m_videoFormat.height};
    for (size_t i = 0; i < points.size(); ++i) {
        const Point page = PointToPage(AlignForCamera(points[i]), frame);
        out[2 * i] = shape.used ? page.x : -1;
        out[2 * i + 1] = shape.used ? page.y : -1;
    }
    return true;
}

// ---- Area compensation and white balance, in cells of their grids ----

long CVKCameraBase::SwitchGrid(int32_t grid, long value) {
    if (!m_pPreviewGraph) return kRefused;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const bool ac = grid == GRID_AC;
    int32_t& own = ac ? m_bAreaCompensationOn : m_bWhiteBalanceOn;
    const int32_t other = ac ? m_bWhiteBalanceOn : m_bAreaCompensationOn;
    path.SetGridOn(static_cast<GridKind>(grid), value != 0);
    own = 0;
    if (!chkConflict() && !other) return kAccepted;
    own = value;
    if (value == 0) {
        path.SetRectEditType(other ? (ac ? EDIT_WHITE_BALANCE : EDIT_AREA_COMPENSATION) : EDIT_NONE);
        m_nACWBActive = other ? (ac ? GRID_WB : GRID_AC) : 0;
    } else if (value == 1) {
        path.SetRectEditType(ac ? EDIT_AREA_COMPENSATION : EDIT_WHITE_BALANCE);
        m_nACWBActive = grid;
    }
    return kAccepted;
}

long CVKCameraBase::put_areaCompensation(long on) { return SwitchGrid(GRID_AC, on); }
long CVKCameraBase::put_whiteBalance(long on) { return SwitchGrid(GRID_WB, on); }

long CVKCameraBase::SetGridReso(int32_t grid, long columns, long rows) {
    if (!m_pPreviewGraph || columns < 1 || rows < 1) return kRefused;
    m_pPreviewGraph->RenderPath().SetGridReso(static_cast<GridKind>(grid), static_cast<int>(columns),
                                              static_cast<int>(rows));
    (grid == GRID_AC ? m_nACColumns : m_nWBColumns) = columns;
    (grid == GRID_AC ? m_nACRows : m_nWBRows) = rows;
    return kAccepted;
}

long CVKCameraBase::setACReso(long columns, long rows) { return SetGridReso(GRID_AC, columns, rows); }
long CVKCameraBase::setWBReso(long columns, long rows) { return SetGridReso(GRID_WB, columns, rows); }

long CVKCameraBase::AddGridRect(int32_t grid, long x, long y, long w, long h) {
    if (!m_pPreviewGraph || w <= 0 || h <= 0 || x < 0 || y < 0) return kRefused;
    m_pPreviewGraph->RenderPath().SetGridRect(
        static_cast<GridKind>(grid),
        {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h)});
    return kAccepted;
}

long CVKCameraBase::addACRect(long x, long y, long w, long h) { return AddGridRect(GRID_AC, x, y, w, h); }
long CVKCameraBase::addWBRect(long x, long y, long w, long h) { return AddGridRect(GRID_WB, x, y, w, h); }

long CVKCameraBase::ReadGridRect(int32_t grid, long index, long* x, long* y, long* w, long* h) {
    if (!m_pPreviewGraph || index < 0 || !m_pPreviewGraph->IsVideoRunning() || !x || !y || !w || !h)
        return kRefused;
    const Box cells = m_pPreviewGraph->RenderPath().GetGridRect(static_cast<GridKind>(grid));
    *x = cells.x;
    *y = cells.y;
    *w = cells.width;
    *h = cells.height;
    return kAccepted;
}

long CVKCameraBase::getACPos(long index, long* x, long* y, long* w, long* h) {
    return ReadGridRect(GRID_AC, index, x, y, w, h);
}
long CVKCameraBase::getWBPos(long index, long* x, long* y, long* w, long* h) {
    return ReadGridRect(GRID_WB, index, x, y, w, h);
}

long CVKCameraBase::delACRect(long) {
    if (!m_pPreviewGraph) return kRefused;
    m_pPreviewGraph->RenderPath().DelRectArr(-1);
    return kAccepted;
}

long CVKCameraBase::delWBRect(long index) { return delACRect(index); }

long CVKCameraBase::setGrids(long columns, long rows) {
    m_nGridColumns = columns;
    m_nGridRows = rows;
    return kAccepted;
}
