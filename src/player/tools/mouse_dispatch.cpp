// The mouse: each press, move and release goes to the tools that are on, which keep the state of a
// drag between them. The player tells itself the cursor to show with WM_SETCURSOR.
#include <utility>

#include "media/graphs/preview_graph.h"
#include "player/tools/shape_geometry.h"
#include "player/tools/zoom_geometry.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr POINT kNoPoint = {-1, -1};

bool IsSet(POINT point) { return point.x != -1 || point.y != -1; }

LPCWSTR SystemCursorOf(WPARAM kind) {
    switch (kind) {
    case CURSOR_IDLE:
    case CURSOR_SHAPE_IDLE: return IDC_ARROW;
    case CURSOR_CREATE:
    case CURSOR_CROSS:
    case CURSOR_ZOOM:
    case CURSOR_SHAPE_DRAW: return IDC_CROSS;
    case CURSOR_MOVE:
    case CURSOR_SHAPE_MOVE: return IDC_SIZEALL;
    case CURSOR_FULL:
    case CURSOR_DENIED: return IDC_NO;
    case CURSOR_SIZE_NESW:
    case CURSOR_CORNER_2:
    case CURSOR_CORNER_4: return IDC_SIZENESW;
    case CURSOR_SIZE_NWSE:
    case CURSOR_CORNER_1:
    case CURSOR_CORNER_3: return IDC_SIZENWSE;
    case CURSOR_SIZE_NS: return IDC_SIZENS;
    case CURSOR_SIZE_WE: return IDC_SIZEWE;
    case CURSOR_ZOOM_DRAG: return IDC_HAND;
    default: return nullptr;
    }
}

}  // namespace

void CVKCameraBase::PostCursor(int32_t kind) const {
    if (m_hWnd) PostMessageW(m_hWnd, WM_SETCURSOR, static_cast<WPARAM>(kind), 0);
}

void CVKCameraBase::SendCursor(int32_t kind) const {
    if (m_hWnd) SendMessageW(m_hWnd, WM_SETCURSOR, static_cast<WPARAM>(kind), 0);
}

IRenderPath& CVKCameraBase::EditPath() const {
    return m_pPreviewGraph ? m_pPreviewGraph->RenderPath() : InactiveRenderPath();
}

bool CVKCameraBase::RectToolOn() const {
    return m_bROIOn || m_bRegionCoverOn || m_b3DPositionOn || m_bRegionFocusOn || m_bRegionExposeOn ||
           m_bMDOccludeOn || m_nMotionDetectionMode == MOTION_DETECTION_EDIT || m_bAreaCompensationOn ||
           m_bWhiteBalanceOn;
}

bool CVKCameraBase::ShapeToolOn() const {
    return m_bRegionInvasionOn || m_bBorderDetectionOn || m_bOverLineDetectionOn;
}

// The cursor in the control window, kept inside it; its last row and column count as the far edge.
std::optional<POINT> CVKCameraBase::CursorInControl() const {
    RECT window{};
    if (!m_hWnd || !GetWindowRect(m_hWnd, &window)) return std::nullopt;
    const Extent size{window.right - window.left, window.bottom - window.top};
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    POINT cursor{};
    GetCursorPos(&cursor);
    const Point inside = CursorInWindow({cursor.x - window.left, cursor.y - window.top}, size);
    return POINT{inside.x, inside.y};
}

Point CVKCameraBase::ToVideo(POINT window) const {
    return WindowToVideo({window.x, window.y}, {m_nScaleX, m_nScaleY});
}

long CVKCameraBase::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning() || m_nErrorState == 1) return 1;
    if (!m_bEditEnabled) {
        PostCursor(CURSOR_DENIED);
        return 1;
    }
    if (m_bFullScreen) {
        RestoreBrowserFrame();
        return static_cast<long>(DefWindowProcW(m_hWnd, message, wParam, lParam));
    }
    if (chkConflict() && !m_bOSDEditable) return 0;
    SetCapture(m_hWnd);
    const std::optional<POINT> cursor = CursorInControl();
    if (!cursor) return 1;
    if (IsSet(m_ptPress) || IsSet(m_ptOSDDragOffset)) return 1;
    m_ptPress = *cursor;
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    ClipCursor(&window);

    const POINT at = *cursor;
    if (m_bOSDEditable) OSDLButtonDown(at);
    if (RectToolOn()) RectLButtonDown(at);
    if (m_bRegionCoverPTZOn == 1) RectPTZLButtonDown(at);
    if (m_bDigitalZoomOn) {
        m_ptZoomDrag = at;
        if (m_hVideoWnd) {
            SetCapture(m_hVideoWnd);
            SetFocus(m_hVideoWnd);
        }
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    }
    if (m_bRegionInvasionOn) {
        m_bIllegalStatus ? RegionInvasLButtonDownNew(at) : RegionInvasLButtonDown(at);
    }
    if (m_bBorderDetectionOn || m_bOverLineDetectionOn) {
        m_bIllegalStatus ? BorderDetectLButtonDownNew(at) : BorderDetectLButtonDown(at);
    }
    return 0;
}

// A click in full screen brings the page's frame back, unless it was minimised.
void CVKCameraBase::RestoreBrowserFrame() {
    if (m_hBrowserFrame) {
        if (IsIconic(m_hBrowserFrame)) {
            SetActiveWindow(m_hBrowserFrame);
            SendMessageW(m_hBrowserFrame, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    } else if (const HWND frame = FindWindowW(L"IEFrame", nullptr)) {
        SetActiveWindow(frame);
        ShowWindow(frame, SW_SHOWMAXIMIZED);
    }
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph()) video->UpdateVideoPosition();
    if (m_hVideoWnd) UpdateWindow(m_hVideoWnd);
    UpdateWindow(m_hWnd);
    SetFocus(m_hWnd);
}

bool CVKCameraBase::RefusesMouse() {
    return !m_pPreviewGraph || m_bFullScreen || (chkConflict() && !m_bOSDEditable) ||
           !m_pPreviewGraph->IsVideoRunning();
}

long CVKCameraBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    if (RefusesMouse()) return 1;
    if (!m_bEditEnabled) {
        PostCursor(CURSOR_DENIED);
        return 1;
    }
    if (m_bDigitalZoomOn) {
        SetFocus(m_hWnd);
        SendCursor(IsSet(m_ptPress) ? CURSOR_ZOOM_DRAG : CURSOR_ZOOM);
    }
    const std::optional<POINT> cursor = CursorInControl();
    if (!cursor) return 1;
    const POINT at = *cursor;
    if (IsSet(m_ptPress)) {
        SetCapture(m_hWnd);
        if (m_bOSDEditable) OSDMouseMove(at);
        if (RectToolOn()) RectMouseMove(at);
        if (m_bRegionCoverPTZOn) RectPTZLMouseMove(at);
        if (m_bRegionInvasionOn) InvasionMouseMove(at);
        if (m_bBorderDetectionOn || m_bOverLineDetectionOn) BorderDetectMouseMove(at);
        if (m_bDigitalZoomOn && IsSet(m_ptZoomDrag) && m_hVideoWnd) {
            Drag(at.x, at.y);
            m_ptZoomDrag = at;
        }
        return 0;
    }
    HoverRects(at);
    if (m_bRegionInvasionOn) InvasionMouseMove(at);
    if (m_bBorderDetectionOn || m_bOverLineDetectionOn) BorderDetectMouseMove(at);
    return 1;
}

// The sizing cursors over the edges and corners of the rectangles.
void CVKCameraBase::HoverRects(POINT at) {
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    m_nCurRegion = path.GetSelectedRect();
    if (!RectToolOn() && !(m_bDigitalZoomOn && m_dZoom > 1.0)) return;
    const Point video = ToVideo(at);
    const Point margin = HitMargin({m_nScaleX, m_nScaleY});
    for (const int index : RegionOrder(path)) {
        const EditRect rect = path.GetRectArr(index);
        if (!rect.used) continue;
        const RectPart part = HitRect(video, rect.p1, rect.p4, margin);
        if (part == RECT_INSIDE) {
            SendCursor(CURSOR_IDLE);
            return;
        }
        const CursorKind cursor = ResizeCursor(part);
        SendCursor(cursor);
        if (cursor != CURSOR_IDLE) return;
    }
}

// The selected region first, then the others from the last.
std::vector<int> CVKCameraBase::RegionOrder(const IRenderPath& path) const {
    std::vector<int> order;
    const int selected = path.GetSelectedRect();
    if (selected >= 0 && selected < path.GetRectArrLen()) order.push_back(selected);
    for (int index = path.GetRectArrLen() - 1; index >= 0; --index) {
        if (index != selected) order.push_back(index);
    }
    return order;
}

long CVKCameraBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    if (RefusesMouse()) {
        EndRefusedPress();
        return 1;
    }
    if (!m_bEditEnabled) {
        PostCursor(CURSOR_DENIED);
        EndRefusedPress();
        return 1;
    }
    ReleaseCapture();
    if (!ShapeToolOn()) ClipCursor(nullptr);
    IRenderPath& path = m_pPreviewGraph->RenderPath();

    if (m_bOSDEditable) {
        EndOSDDrag();
        PostCursor(CURSOR_IDLE);
    }
    if (m_bROIOn || m_bRegionCoverOn || m_bMDOccludeOn || m_nMotionDetectionMode == MOTION_DETECTION_EDIT ||
        m_bAreaCompensationOn || m_bWhiteBalanceOn) {
        if (m_nEditState == CURSOR_CREATE) path.SelectRect(m_nCurRegion);
        m_nEditState = CURSOR_IDLE;
        PostCursor(CURSOR_IDLE);
        std::fill(std::begin(m_aEditRef), std::end(m_aEditRef), -1);
    }
    if (m_bRegionCoverPTZOn) ReleasePTZCover();
    if (m_b3DPositionOn || m_bRegionFocusOn || m_bRegionExposeOn) ReleaseAreaDrawn();
    if (ShapeToolOn() && !m_bShapeInProgress) ReleaseShape();
    // The press ends here too when the window has no area to zoom in.
    POINT press = std::exchange(m_ptPress, kNoPoint);
    if (m_bDigitalZoomOn) {
        const std::optional<POINT> cursor = CursorInControl();
        if (!cursor) return 1;
        if (cursor->x == press.x && cursor->y == press.y) Zoom(press, ZOOM_IN);
    }
    return 0;
}

void CVKCameraBase::EndOSDDrag() {
    for (PlayerOSDSlot& title : m_osdTitles) title.dragging = 0;
    m_osdTime.dragging = 0;
    m_bOSDPicked = 0;
    m_ptOSDDragOffset = kNoPoint;
}

// The tool or the picture went away during the drag, or editing was forbidden. The release edits
// nothing, but a press left set would refuse every later one, or hand its moves to a new drag from
// the old anchor, and keep the mouse captured and confined.
void CVKCameraBase::EndRefusedPress() {
    if (!IsSet(m_ptPress) && !IsSet(m_ptOSDDragOffset) && !m_bShapeInProgress) return;
    ReleaseCapture();
    ClipCursor(nullptr);
    EndOSDDrag();
    std::fill(std::begin(m_aEditRef), std::end(m_aEditRef), -1);
    // A shape that is being drawn goes on with the next press, which confines the mouse again.
    if (!m_bShapeInProgress) m_ptShapePress = kNoPoint;
    m_ptPress = kNoPoint;
}

// The page reads the rectangle from m_aAreaDrawn when the message comes; the picture keeps none.
void CVKCameraBase::ReleaseAreaDrawn() {
    long startX = 0, startY = 0, endX = 0, endY = 0;
    if (convertMousePos(&startX, &startY, &endX, &endY) == 0) {
        m_aAreaDrawn[0] = endY;
        m_aAreaDrawn[1] = endX;
        m_aAreaDrawn[2] = startY;
        m_aAreaDrawn[3] = startX;
    }
    if (m_nEditState == CURSOR_CREATE) PostToWindow(m_hWnd, WM_PLAYER_AREA_DRAWN, 0);
    m_nEditState = CURSOR_IDLE;
    PostCursor(CURSOR_IDLE);
    m_pPreviewGraph->RenderPath().DelRectArr(-1);
}

long CVKCameraBase::convertMousePos(long* x1, long* y1, long* x2, long* y2) {
    const std::optional<POINT> cursor = CursorInControl();
    if (!cursor || !x1 || !y1 || !x2 || !y2) return 1;
    const std::optional<Diagonal> page = ConvertMousePos({m_ptPress.x, m_ptPress.y}, {cursor->x, cursor->y},
                                                         {m_nDisplayWidth, m_nDisplayHeight});
    if (!page) return 1;
    *x1 = page->start.x;
    *y1 = page->start.y;
    *x2 = page->end.x;
    *y2 = page->end.y;
    return 0;
}

long CVKCameraBase::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    if (ShapeToolOn() && m_bShapeInProgress) AbandonShape();
    if (m_bDigitalZoomOn) {
        put_bDigitalZoomOn(0);
        PostToWindow(m_hWnd, WM_PLAYER_DZOOM_EXIT, 8);
        PostCursor(CURSOR_IDLE);
    }
    return 0;
}

long CVKCameraBase::OnSetCursor(UINT, WPARAM kind, LPARAM, BOOL&) {
    const LPCWSTR cursor = SystemCursorOf(kind);
    if (!cursor) return 1;
    if ((kind == CURSOR_ZOOM || kind == CURSOR_ZOOM_DRAG) && m_hVideoWnd) SetFocus(m_hVideoWnd);
    SetCursor(LoadCursorW(nullptr, cursor));
    return 1;
}
