#include "media/graphs/graph_ctrl.h"

#include "media/render/layout.h"
#include "vkcamera/messages.h"

// MinGW's header declares these without the identifiers that __uuidof needs.
__CRT_UUID_DECL(IMediaEventEx, 0x56a868c0, 0x0ad4, 0x11ce, 0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70)
__CRT_UUID_DECL(IBasicAudio, 0x56a868b3, 0x0ad4, 0x11ce, 0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70)
__CRT_UUID_DECL(IVideoWindow, 0x56a868b4, 0x0ad4, 0x11ce, 0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70)

namespace {

constexpr long kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kMostStopPasses = 1001;

ComPtr<IPin> FindFreePin(IBaseFilter& filter, PIN_DIRECTION direction, std::wstring_view prefix) {
    ComPtr<IEnumPins> pins;
    if (FAILED(filter.EnumPins(pins.Put()))) return {};
    for (ComPtr<IPin> pin; pins->Next(1, pin.Put(), nullptr) == S_OK;) {
        PIN_INFO info{};
        if (FAILED(pin->QueryPinInfo(&info))) continue;
        ComPtr<IBaseFilter> owner;  // the pin's filter, which the query hands over with a reference
        *owner.Put() = info.pFilter;
        ComPtr<IPin> peer;
        if (info.dir == direction && std::wstring_view(info.achName).starts_with(prefix) &&
            FAILED(pin->ConnectedTo(peer.Put()))) {
            return pin;
        }
    }
    return {};
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

ComPtr<IPin> FindUnconnectedPin(IBaseFilter& filter, PIN_DIRECTION direction) {
    return FindFreePin(filter, direction, {});
}

ComPtr<IPin> FindInputPinByName(IBaseFilter& filter, std::wstring_view prefix) {
    return FindFreePin(filter, PINDIR_INPUT, prefix);
}

std::unique_ptr<CGraphCtrl> CGraphCtrl::Create() {
    std::unique_ptr<CGraphCtrl> graph(new CGraphCtrl);
    if (FAILED(graph->m_builder.Create(CLSID_FilterGraph)) || FAILED(graph->QueryGraphInterfaces()))
        return {};
    return graph;
}

CGraphCtrl::~CGraphCtrl() {
    if (m_control) RemoveAllFilters();
    ReleaseGraph();
}

HRESULT CGraphCtrl::QueryGraphInterfaces() {
    return m_control.QueryFrom(m_builder.Get()) | m_events.QueryFrom(m_builder.Get()) |
           m_rendererWindow.QueryFrom(m_builder.Get());
}

void CGraphCtrl::RemoveAllFilters() {
    m_control->Stop();
    ComPtr<IEnumFilters> filters;
    if (FAILED(m_builder->EnumFilters(filters.Put()))) return;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK &&
           SUCCEEDED(m_builder->RemoveFilter(filter.Get()))) {
        filters->Reset();
    }
}

void CGraphCtrl::ReleaseGraph() {
    if (!m_hVideoWnd) return;
    m_events->SetNotifyWindow(0, 0, 0);
    m_rendererWindow->put_Visible(OAFALSE);
    m_rendererWindow->put_MessageDrain(0);
    m_rendererWindow->put_Owner(0);
}

HRESULT CGraphCtrl::AddFilter(IBaseFilter* filter, const wchar_t* name) {
    return filter ? m_builder->AddFilter(filter, name) : E_POINTER;
}

HRESULT CGraphCtrl::ConnectPinToFilter(IPin& output, IBaseFilter& downstream) {
    const auto input = FindUnconnectedPin(downstream, PINDIR_INPUT);
    return input ? m_builder->Connect(&output, input.Get()) : E_FAIL;
}

HRESULT CGraphCtrl::ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) {
    if (!upstream || !downstream) return E_POINTER;
    const auto output = FindUnconnectedPin(*upstream, PINDIR_OUTPUT);
    return output ? ConnectPinToFilter(*output, *downstream) : E_FAIL;
}

bool CGraphCtrl::IsInState(FILTER_STATE wanted) {
    OAFilterState state = 0;
    return SUCCEEDED(m_control->GetState(0, &state)) && state == wanted;
}

HRESULT CGraphCtrl::RunGraph() { return IsInState(State_Running) ? S_FALSE : m_control->Run(); }

HRESULT CGraphCtrl::StopGraph() {
    if (IsInState(State_Stopped)) return S_FALSE;
    // Not StopWhenReady: it would first wait for a picture that a silent camera never sends.
    HRESULT result = m_control->Stop();
    for (int pass = 1; pass < kMostStopPasses && !IsInState(State_Stopped); ++pass) {
        Sleep(1);
        result = m_control->Stop();
    }
    return result;
}

bool CGraphCtrl::SetVolume(long volume) {
    const auto audio = Query<IBasicAudio>(m_builder.Get());
    return audio && SUCCEEDED(audio->put_Volume(volume));
}

void CGraphCtrl::HandleGraphEvent() {
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    bool aborted = false;
    while (SUCCEEDED(m_events->GetEvent(&code, &first, &second, 0))) {
        m_events->FreeEventParams(code, first, second);
        aborted |= code == EC_USERABORT || code == EC_ERRORABORT;
    }
    // An abort that arrives after the page stopped the video must not start it again.
    if (aborted && StopGraph() != S_FALSE) RunGraph();
}

void CGraphCtrl::SetVideoWindow(HWND controlWindow, HWND videoWindow) {
    m_hControlWnd = controlWindow;
    m_hVideoWnd = videoWindow;
    const auto owner = reinterpret_cast<OAHWND>(videoWindow);
    const SIZE client = ClientSize(videoWindow);
    const Box zoomed = ZoomedBox(client.cx, client.cy, m_dZoom);

    m_rendererWindow->put_Visible(OAFALSE);
    m_rendererWindow->put_Owner(owner);
    m_rendererWindow->put_WindowStyle(kChildStyle);
    PlaceRenderer({zoomed.x, zoomed.y, 0, 0});
    m_rendererWindow->put_BorderColor(kBackgroundColour);
    m_rendererWindow->put_BackgroundPalette(OATRUE);
    m_rendererWindow->put_MessageDrain(owner);
    ShowRenderer();
    m_events->SetNotifyWindow(owner, WM_PLAYER_GRAPH_NOTIFY, 0);
}

void CGraphCtrl::ApplyFullScreen() {
    if (!m_hVideoWnd) return;
    const HWND parent = m_bFullScreen ? GetDesktopWindow() : m_hControlWnd;
    if (GetAncestor(m_hVideoWnd, GA_PARENT) != parent) SetParent(m_hVideoWnd, parent);

    // The video window always fills its parent, so there is no placement to save and restore.
    const SIZE size = m_bFullScreen ? ScreenSize() : ClientSize(m_hControlWnd);
    SetWindowPos(m_hVideoWnd, m_bFullScreen ? HWND_TOPMOST : HWND_TOP, 0, 0, size.cx, size.cy,
                 SWP_DEFERERASE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    UpdateVideoPosition();
    if (m_bFullScreen) SetFocus(m_hControlWnd);
}

void CGraphCtrl::UpdateVideoPosition() {
    m_rendererWindow->put_WindowStyle(kChildStyle);
    m_rendererWindow->put_WindowStyleEx(m_bFullScreen ? WS_EX_TOPMOST : 0);
    const SIZE size = m_bFullScreen ? ScreenSize() : ClientSize(m_hControlWnd);
    PlaceRenderer(m_bFullScreen ? FitToScreen(m_nVideoWidth, m_nVideoHeight, size.cx, size.cy)
                                : ZoomedBox(size.cx, size.cy, m_dZoom));
}

void CGraphCtrl::PlaceRenderer(const Box& box) {
    m_rendererWindow->put_Left(box.x);
    m_rendererWindow->put_Top(box.y);
    SetRendererSize(box.width, box.height);
}

void CGraphCtrl::SetRendererSize(long width, long height) {
    m_rendererWindow->put_Width(width);
    m_rendererWindow->put_Height(height);
}

void CGraphCtrl::ShowRenderer() { m_rendererWindow->put_Visible(OATRUE); }
