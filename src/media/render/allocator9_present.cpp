// The device, its target on the video window, and the drawing of each picture.
#include <algorithm>

#include "media/render/allocator9.h"
#include "platform/diagnostics.h"

namespace {

// Keeps the host's floating-point precision: a plug-in shares the thread with the page's scripts.
constexpr DWORD kDeviceFlags =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;

float Fraction(LONG part, int whole) { return whole > 0 ? static_cast<float>(part) / whole : 1.0f; }

}  // namespace

D3DPRESENT_PARAMETERS CAllocator::PresentParameters() const {
    D3DDISPLAYMODE mode{};
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    RECT client{};
    GetClientRect(m_hWnd, &client);

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = mode.Format;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.hDeviceWindow = m_hWnd;
    parameters.Windowed = TRUE;
    // A hidden or minimised window has no size, and a target needs one.
    const bool fullScreen = m_bFullScreen;
    parameters.BackBufferWidth = std::max<UINT>(fullScreen ? mode.Width : client.right - client.left, 1);
    parameters.BackBufferHeight = std::max<UINT>(fullScreen ? mode.Height : client.bottom - client.top, 1);
    return parameters;
}

HRESULT CAllocator::CreateDevice() {
    m_scene.Release();
    m_pRenderTarget.Reset();
    m_pSwapChain.Reset();
    m_pDevice.Reset();
    D3DPRESENT_PARAMETERS parameters = PresentParameters();
    const HRESULT result = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, kDeviceFlags,
                                                &parameters, m_pDevice.Put());
    return FAILED(result) ? result : CreateTarget();
}

// A swap chain of its own can follow the window's size without a reset of the device, which would
// take the renderer's surfaces away.
HRESULT CAllocator::CreateTarget() {
    m_pRenderTarget.Reset();
    m_pSwapChain.Reset();
    D3DPRESENT_PARAMETERS parameters = PresentParameters();
    HRESULT result = m_pDevice->CreateAdditionalSwapChain(&parameters, m_pSwapChain.Put());
    if (SUCCEEDED(result))
        result = m_pSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, m_pRenderTarget.Put());
    if (SUCCEEDED(result)) result = m_pDevice->SetRenderTarget(0, m_pRenderTarget.Get());
    if (SUCCEEDED(result)) result = m_scene.Init(m_pDevice.Get());
    if (FAILED(result)) {
        m_pRenderTarget.Reset();
        m_pSwapChain.Reset();
    }
    return result;
}

STDMETHODIMP CAllocator::PresentImage(DWORD_PTR, VMR9PresentationInfo* info) {
    if (!info || !info->lpSurf) return E_POINTER;
    CAutoLock lock(m_csLock);
    HRESULT result = PresentPicture(*info->lpSurf);
    if (result == S_OK) ++m_presented;
    if (result == D3DERR_DEVICELOST && FAILED(result = RecoverDevice())) return result;

    // A target that cannot be made now is tried again with the next picture.
    if (m_bResetRequest.exchange(false) && m_pDevice && FAILED(CreateTarget())) m_bResetRequest = true;
    return result;
}

HRESULT CAllocator::PresentPicture(IDirect3DSurface9& surface) {
    if (!m_pDevice) return D3DERR_DEVICELOST;
    ComPtr<IDirect3DSurface9> target = m_pRenderTarget;
    if (!target) m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, target.Put());
    if (const HRESULT result = m_pDevice->SetRenderTarget(0, target.Get()); FAILED(result)) return result;

    if (const HRESULT result = DrawPicture(surface, *target.Get()); FAILED(result)) return result;
    return m_pSwapChain ? m_pSwapChain->Present(nullptr, nullptr, nullptr, nullptr, 0)
                        : m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// A plain surface is converted and scaled in one step, straight into the target: where no GPU does
// it, the conversion is the dearest step of a picture, and so it makes only the target's pixels.
HRESULT CAllocator::DrawPicture(IDirect3DSurface9& surface, IDirect3DSurface9& target) {
    const RECT shown = PictureArea();
    if (m_bPlainSurfaces) {
        if (const HRESULT result =
                m_pDevice->StretchRect(&surface, &shown, &target, nullptr, m_stretchFilter);
            FAILED(result))
            return result;
        return m_scene.DrawOver(m_pDevice.Get());
    }
    ComPtr<IDirect3DTexture9> texture;
    if (const HRESULT result = surface.GetContainer(__uuidof(IDirect3DTexture9), texture.PutVoid());
        FAILED(result))
        return result;
    const TextureArea area{Fraction(shown.left, m_nSurfaceWidth), Fraction(shown.top, m_nSurfaceHeight),
                           Fraction(shown.right, m_nSurfaceWidth), Fraction(shown.bottom, m_nSurfaceHeight)};
    return m_scene.DrawScene(m_pDevice.Get(), texture.Get(), area);
}

// The renderer's surfaces belong to the device, so a new device needs new ones: the renderer asks
// for them when it is told of the device. While the device cannot be reset, pictures are skipped.
HRESULT CAllocator::RecoverDevice() {
    Diagnostic("lost device\n");
    if (m_pDevice && m_pDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) return S_OK;
    ReleaseSurfaces();
    if (const HRESULT result = CreateDevice(); FAILED(result)) return result;
    Diagnostic("reset device\n");
    if (!m_pNotify) return S_OK;
    const HRESULT result =
        m_pNotify->ChangeD3DDevice(m_pDevice.Get(), m_pD3D->GetAdapterMonitor(D3DADAPTER_DEFAULT));
    return FAILED(result) ? result : S_OK;
}

void CAllocator::SetZoomArea(const Box& source) {
    CAutoLock lock(m_csLock);
    m_zoomArea = source;
}

// A source rectangle or texture coordinates narrow the picture; no YV12 surface is stretched onto
// another, which a device need not support.
RECT CAllocator::PictureArea() const {
    const Box& zoom = m_zoomArea;
    if (zoom.width <= 0 || zoom.height <= 0) return {0, 0, m_nVideoWidth, m_nVideoHeight};
    const LONG left = std::clamp<LONG>(zoom.x, 0, std::max(m_nVideoWidth - 1, 0));
    const LONG top = std::clamp<LONG>(zoom.y, 0, std::max(m_nVideoHeight - 1, 0));
    const LONG right =
        std::clamp<LONG>(static_cast<LONG>(int64_t{zoom.x} + zoom.width), left + 1, m_nVideoWidth);
    const LONG bottom =
        std::clamp<LONG>(static_cast<LONG>(int64_t{zoom.y} + zoom.height), top + 1, m_nVideoHeight);
    return {left, top, right, bottom};
}
