// Digital zoom: the factor lives in the player, the presenter shows the part of the picture that
// the view names. The wheel zooms around the cursor, a click zooms in, a drag pans.
#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "player/tools/zoom_geometry.h"
#include "vkcamera/camera_base.h"

namespace {

// Where the next change of factor zooms, in 1/kFractionScale of the window.
constexpr double kFractionScale = 10'000;
constexpr POINT kZoomAtMiddle = {5'000, 5'000};

Extent ClientExtent(HWND window) {
    RECT client{};
    if (window) GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

}  // namespace

Extent CVKCameraBase::VideoExtent() const { return {m_videoFormat.width, m_videoFormat.height}; }

// The presenter draws the part of the picture that the view names.
// Without a zoom the presenter shows all of whatever picture comes, whose size may not be known yet.
void CVKCameraBase::ShowZoomView() {
    if (!m_pPreviewGraph) return;
    const ZoomView view{m_dZoomShown, m_dZoomLeft, m_dZoomTop};
    m_pPreviewGraph->RenderPath().SetZoomArea(view.factor > kMinZoom ? ZoomSourceBox(view, ZoomFrame())
                                                                     : Box{});
}

// The picture of the graph that shows it: the player learns a new size only once it runs.
Extent CVKCameraBase::ZoomFrame() const {
    const VideoFormatInfo& format = m_pPreviewGraph->VideoFormat();
    return {format.width, format.height};
}

// The view goes from the factor it was shown at to the present one, keeping the picture's point at
// the window's fraction where it is.
void CVKCameraBase::ZoomAt(double fractionX, double fractionY) {
    const ZoomView view =
        ZoomAround({m_dZoomShown, m_dZoomLeft, m_dZoomTop}, ZoomFrame(), m_dZoom, fractionX, fractionY);
    m_dZoomShown = view.factor;
    m_dZoomLeft = view.left;
    m_dZoomTop = view.top;
    ShowZoomView();
}

// A factor from the page zooms around the middle of what is shown; the mouse's zoom around the
// cursor.
long CVKCameraBase::SetVideoZoom(double factor) {
    m_dZoom = ClampZoom(factor);
    const POINT centre = std::exchange(m_zoomCentre, kZoomAtMiddle);
    if (!m_pPreviewGraph || !m_hVideoWnd) return 0;
    m_pPreviewGraph->SetVideoZoom(m_dZoom);
    ZoomAt(centre.x / kFractionScale, centre.y / kFractionScale);
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph()) video->ApplyFullScreen();
    return 0;
}

long CVKCameraBase::get_bDigitalZoomOn(long* on) { return ReturnValue(on, m_bDigitalZoomOn); }

long CVKCameraBase::put_bDigitalZoomOn(long on) {
    if (!m_pPreviewGraph) return 1;
    m_bDigitalZoomOn = 0;
    if (!chkConflict()) return 0;
    m_bDigitalZoomOn = on;
    if (on == 0) {
        m_pPreviewGraph->RenderPath().SetRectEditType(EDIT_NONE);
        SetVideoZoom(1.0);
    } else if (on == 1) {
        m_pPreviewGraph->RenderPath().SetRectEditType(EDIT_DIGITAL_ZOOM);
    }
    return 0;
}

void CVKCameraBase::Zoom(POINT& point, int direction) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning()) return;
    const ZoomCentre centre = ZoomCentreOf({point.x, point.y}, ClientExtent(m_hWnd));
    m_zoomCentre = {static_cast<LONG>(centre.x * kFractionScale),
                    static_cast<LONG>(centre.y * kFractionScale)};
    SetVideoZoom(ZoomStep(m_dZoom, direction));
}

void CVKCameraBase::Drag(int x, int y) {
    if (!m_pPreviewGraph || !m_hVideoWnd) return;
    const Point delta = ZoomDragDelta({m_ptZoomDrag.x, m_ptZoomDrag.y}, {x, y}, {m_nScaleX, m_nScaleY});
    m_ptZoomDrag = {x, y};
    const ZoomView view = PanZoomView({m_dZoomShown, m_dZoomLeft, m_dZoomTop}, ZoomFrame(), delta);
    m_dZoomLeft = view.left;
    m_dZoomTop = view.top;
    ShowZoomView();
}

long CVKCameraBase::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_bFullScreen || !m_bDigitalZoomOn || !m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning())
        return 1;
    POINT cursor{};
    RECT window{};
    GetCursorPos(&cursor);
    GetWindowRect(m_hWnd, &window);
    POINT point{cursor.x - window.left, cursor.y - window.top};
    if (point.x < 0 || point.y < 0 || point.x > window.right - window.left ||
        point.y > window.bottom - window.top)
        return 1;
    if (const ZoomDirection direction = WheelDirection(static_cast<int32_t>(wParam)); direction != ZOOM_KEEP)
        Zoom(point, direction);
    SetCursor(nullptr);
    return 0;
}

// The rectangle drawn with the zoom tool, in page units; it is cleared once read.
long CVKCameraBase::OnDigitalZoomCommonPart(long* x, long* y, long* width, long* height) {
    if (!m_pPreviewGraph || !m_bDigitalZoomOn || !m_pPreviewGraph->IsVideoRunning()) return 1;
    if (!x || !y || !width || !height) return 1;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    const EditRect drawn = path.GetRectArrLen() > 0 ? path.GetRectArr(0) : EditRect{};
    if (path.IsActive() && drawn.used) {
        const Box page = RectToPage(drawn.p1, drawn.p4, VideoExtent());
        *x = page.x;
        *y = page.y;
        *width = page.width;
        *height = page.height;
    } else {
        *x = *y = *width = *height = -1;
    }
    path.DelRectArr(-1);
    return 0;
}
