// The control window: the background and the error banners, sizing, full screen and the keys.
#include "media/graphs/preview_graph.h"
#include "media/render/layout.h"
#include "platform/win32.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr COLORREF kBannerColour = 0xFF9727;

// Null for the states that show the plain background.
const wchar_t* BannerText(int32_t errorState) {
    switch (errorState) {
    case STREAM_ERR_CONNECT: return L"Connection Error";
    case STREAM_ERR_AUTH: return L"Authentication Error";
    case STREAM_ERR_UNAVAILABLE: return L"Service Unavailable";
    case STREAM_ERR_LIMIT: return L"当前码流连接数已达上限，请尝试转换为其它码流";
    case STREAM_ERR_BANDWIDTH: return L"Bandwidth Limited";
    case STREAM_ERR_KEY_CHANGED: return L"视频加密状态或密码发生变更，请刷新";
    default: return nullptr;
    }
}

}  // namespace

BOOL CVKCameraBase::chkConflict() {
    const int32_t switches[] = {m_bFullScreen,
                                m_bDigitalZoomOn,
                                m_b3DPositionOn,
                                m_bRegionFocusOn,
                                m_bRegionExposeOn,
                                m_bRegionCoverOn,
                                m_bROIOn,
                                m_bMDOccludeOn,
                                m_nMotionDetectionMode,
                                m_bRegionInvasionOn,
                                m_bBorderDetectionOn,
                                m_bOverLineDetectionOn,
                                m_bRegionCoverPTZOn,
                                m_bAreaCompensationOn,
                                m_bWhiteBalanceOn};
    return std::all_of(std::begin(switches), std::end(switches), [](int32_t on) { return on == 0; });
}

long CVKCameraBase::OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    BackgroundPaint();
    return static_cast<long>(DefWindowProcW(m_hWnd, message, wParam, lParam));
}

long CVKCameraBase::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

// A running picture is never painted over, unless a banner must be shown: a banner covers it.
void CVKCameraBase::BackgroundPaint() {
    const wchar_t* banner = BannerText(m_nErrorState);
    if (m_nErrorState == STREAM_ERR_LIMIT)
        PostToWindow(m_hWnd, WM_PLAYER_STREAM_STATUS, STREAM_CONNECTION_LIMIT);
    if (banner && GetFullScreen()) SetFullScreenExe(0);
    if (!m_hVideoWnd) return;

    // The control window's paint reaches the video window here, and its whole client area is ours.
    InvalidateRect(m_hVideoWnd, nullptr, FALSE);
    const GdiObject<HBRUSH> brush(CreateSolidBrush(kBackgroundColour));
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hVideoWnd, &paint);
    RECT client{};
    GetClientRect(m_hVideoWnd, &client);
    if (!IsVideoPlaying() || banner) FillRect(dc, &client, brush.Get());
    if (banner) {
        SetTextColor(dc, kBannerColour);
        SetBkColor(dc, kBackgroundColour);
        DrawTextW(dc, banner, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    EndPaint(m_hVideoWnd, &paint);
}

void CVKCameraBase::ApplyDisplaySize() {
    if (!m_pPreviewGraph) return;
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph())
        video->SetRendererSize(m_nDisplayWidth, m_nDisplayHeight);
}

// The display's width or height, as the page sets it.
long CVKCameraBase::PutDisplaySide(int32_t& side, long value) {
    if (value < 0) return 1;
    side = value;
    ApplyDisplaySize();
    WindowSizeUpdate();
    return 0;
}

long CVKCameraBase::put_width(long width) { return PutDisplaySide(m_nDisplayWidth, width); }

long CVKCameraBase::put_height(long height) { return PutDisplaySide(m_nDisplayHeight, height); }

long CVKCameraBase::SetDisplayResolution(long width, long height) {
    if (!m_pPreviewGraph) return 0;
    m_nDisplayWidth = width;
    m_nDisplayHeight = height;
    ApplyDisplaySize();
    return 0;
}

long CVKCameraBase::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    m_nDisplayWidth = window.right - window.left;
    m_nDisplayHeight = window.bottom - window.top;
    ApplyDisplaySize();
    WindowSizeUpdate();
    if ((m_pLiveVideoSock || m_pPlaybackSock) && IsVideoPlaying()) UpdateScale(m_videoFormat);
    PostToWindow(m_hWnd, WM_PLAYER_RESIZED, 1);

    if (m_nSizeState == SIZE_START_PENDING && m_hWnd && m_hVideoWnd) {
        StartReconnectTimer();
        m_bCloudChannels = 0;
        m_nSizeState = SIZE_KNOWN;
        InitVideoSocketController(0);
    }
    m_nSizeState = SIZE_KNOWN;
    return 0;
}

void CVKCameraBase::WindowSizeUpdate() {
    if (!m_hVideoWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    MoveWindow(m_hVideoWnd, 0, 0, client.right, client.bottom, TRUE);
    SetWindowPos(m_hVideoWnd, nullptr, 0, 0, client.right, client.bottom,
                 SWP_NOZORDER | SWP_FRAMECHANGED | SWP_DEFERERASE);
    ApplyFullScreenLayout();
}

// The renderer lays the picture out for the present full-screen state and zoom.
void CVKCameraBase::ApplyFullScreenLayout() {
    if (!m_pPreviewGraph || !m_hVideoWnd) return;
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph()) video->ApplyFullScreen();
    if (const auto presenter = m_pPreviewGraph->Allocator9()) {
        presenter->m_bFullScreen = m_pPreviewGraph->m_bFullScreen;
        presenter->m_bResetRequest = true;
    }
}

long CVKCameraBase::SetFullScreen() {
    SetFullScreenExe(GetFullScreen() ? 0 : 1);
    return 0;
}

BOOL CVKCameraBase::GetFullScreen() {
    const CGraphCtrl* video = m_pPreviewGraph ? m_pPreviewGraph->VideoGraph() : nullptr;
    return video && video->m_bFullScreen;
}

void CVKCameraBase::SetFullScreenExe(int on) {
    m_bFullScreen = 0;
    if (!chkConflict() || !m_pPreviewGraph) return;
    m_bFullScreen = on != 0;
    m_pPreviewGraph->m_bFullScreen = on != 0;
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph()) video->m_bFullScreen = on != 0;
    ApplyFullScreenLayout();
    // So that Esc reaches OnKeyDown.
    SetFocus(m_hWnd);
}

long CVKCameraBase::OnKeyDown(UINT message, WPARAM wParam, LPARAM, BOOL&) {
    if (m_bFullScreen && message == WM_KEYDOWN && wParam == VK_ESCAPE && m_pPreviewGraph) SetFullScreen();
    return 0;
}

long CVKCameraBase::OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL&) {
    SetFocus(m_hWnd);
    return 1;
}

long CVKCameraBase::OnCommand(UINT, WPARAM, LPARAM, BOOL&) {
    SetFocus(m_hWnd);
    return 0;
}

long CVKCameraBase::OnHelp(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (m_bFullScreen) return 1;
    SendMessageW(GetParent(m_hWnd), message, wParam, lParam);
    return 0;
}

long CVKCameraBase::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) {
    if (!IsVideoPlaying()) return 1;
    if (m_bFullScreen || (chkConflict() && !m_bOSDEditable)) SetFullScreen();
    return 0;
}
