/*
 * Creates the presenter and its device, registers it with the renderer and manages the surfaces
 * that the renderer fills. Install runs the whole sequence: the constructor makes the device, the
 * renderer is told of the presenter, and AdviseNotify then passes the device back. After that
 * InitializeDevice allocates surfaces through m_pNotify and records the sizes that the drawing
 * code turns into texture coordinates, and GetSurface lends them out by index until
 * TerminateDevice. These calls share their state under m_csLock.
 */
#include "media/render/allocator9.h"

#include <bit>
#include <new>

namespace {

// Direct3D 9 of the summer 2004 update, which every system that has this renderer offers.
constexpr UINT kDirect3DVersion = 31;
// More than any camera sends, and small enough to round up to a power of two.
constexpr DWORD kLargestSide = 1 << 15;

}  // namespace

CAllocator::CAllocator(HRESULT& result, HWND window) : m_hWnd(window) {
    // Stands when Direct3DCreate9 gives nothing, since only CreateDevice replaces it.
    result = E_FAIL;
    CAutoLock lock(m_csLock);
    if (!IsWindow(window)) {
        result = E_INVALIDARG;
        return;
    }
    *m_pD3D.Put() = Direct3DCreate9(kDirect3DVersion);
    if (m_pD3D) result = CreateDevice();
}

HRESULT CAllocator::Install(IBaseFilter* renderer, HWND window, ComPtr<CAllocator>& presenter) try {
    presenter.Reset();
    ComPtr<IVMRSurfaceAllocatorNotify9> notify;
    if (const HRESULT result = notify.QueryFrom(renderer); FAILED(result)) return result;
    HRESULT result = E_FAIL;
    auto made = MakeCom<CAllocator>(result, window);
    if (FAILED(result)) return result;
    // The renderer must know the presenter before AdviseNotify hands it the device. If either step
    // fails, the caller's pointer stays empty and the local reference is dropped.
    result = notify->AdviseSurfaceAllocator(kUserId, made.Get());
    if (SUCCEEDED(result)) result = made->AdviseNotify(notify.Get());
    if (SUCCEEDED(result)) presenter = std::move(made);
    return result;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

STDMETHODIMP CAllocator::InitializeDevice(DWORD_PTR, VMR9AllocationInfo* info, DWORD* count) try {
    if (!info || !count) return E_POINTER;
    // The upper bound also keeps bit_ceil in range: 32768 is itself a power of two, so rounding
    // never exceeds it.
    if (info->dwWidth == 0 || info->dwHeight == 0 || info->dwWidth > kLargestSide ||
        info->dwHeight > kLargestSide || *count == 0) {
        return E_INVALIDARG;
    }
    CAutoLock lock(m_csLock);
    if (!m_pNotify || !m_pDevice) return E_FAIL;
    // Copied before the rounding below: a 720x576 picture may get 1024x1024 surfaces, and drawing
    // must then stop at 720/1024 of the width and 576/1024 of the height.
    const VMR9AllocationInfo picture = *info;

    D3DCAPS9 caps{};
    const bool known = SUCCEEDED(m_pDevice->GetDeviceCaps(&caps));
    if (known && (caps.TextureCaps & D3DPTEXTURECAPS_POW2)) {
        info->dwWidth = std::bit_ceil(info->dwWidth);
        info->dwHeight = std::bit_ceil(info->dwHeight);
    }
    constexpr DWORD kLinear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Linear only if the device can both shrink and enlarge with it; with unknown capabilities, no
    // filter is requested.
    m_stretchFilter =
        known && (caps.StretchRectFilterCaps & kLinear) == kLinear ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    if (const HRESULT result = AllocateSurfaces(*info, *count); FAILED(result)) return result;

    // Recorded only after the allocation succeeded, so a failure leaves the earlier sizes in
    // place.
    m_nVideoWidth = static_cast<int>(picture.dwWidth);
    m_nVideoHeight = static_cast<int>(picture.dwHeight);
    m_nSurfaceWidth = static_cast<int>(info->dwWidth);
    m_nSurfaceHeight = static_cast<int>(info->dwHeight);
    return m_scene.Init(m_pDevice.Get());
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

// Textures are drawn as they are. A renderer that cannot fill textures gets plain surfaces, which
// are stretched into the target: a render target, where every format can be converted to what the
// display shows.
HRESULT CAllocator::AllocateSurfaces(VMR9AllocationInfo& request, DWORD& count) {
    // The helper may write a smaller number into count, so the second attempt starts again from
    // the number first asked for.
    const DWORD wanted = count;
    const auto allocate = [&] {
        ReleaseSurfaces();
        std::vector<IDirect3DSurface9*> surfaces(count, nullptr);
        // Reserved before the helper runs, so that storing the returned pointers cannot throw and
        // leak them.
        m_surfaces.reserve(count);
        const HRESULT result = m_pNotify->AllocateSurfaceHelper(&request, &count, surfaces.data());
        for (IDirect3DSurface9* surface : surfaces) {
            // The reference that came with the raw pointer passes to the list; none is added.
            if (surface) *m_surfaces.emplace_back().Put() = surface;
        }
        return result;
    };

    request.dwFlags |= VMR9AllocFlag_TextureSurface;
    HRESULT result = allocate();
    // A request for a render target is not retried with plain surfaces; its failure goes to the
    // caller.
    if (FAILED(result) && !(request.dwFlags & VMR9AllocFlag_3DRenderTarget)) {
        request.dwFlags = (request.dwFlags & ~VMR9AllocFlag_TextureSurface) | VMR9AllocFlag_OffscreenSurface;
        count = wanted;
        result = allocate();
        m_bPlainSurfaces = SUCCEEDED(result);
    }
    if (FAILED(result)) ReleaseSurfaces();
    return result;
}

void CAllocator::ReleaseSurfaces() {
    m_surfaces.clear();
    m_bPlainSurfaces = false;
}

STDMETHODIMP CAllocator::TerminateDevice(DWORD_PTR) {
    CAutoLock lock(m_csLock);
    ReleaseSurfaces();
    return S_OK;
}

STDMETHODIMP CAllocator::GetSurface(DWORD_PTR, DWORD index, DWORD, IDirect3DSurface9** surface) {
    if (!surface) return E_POINTER;
    CAutoLock lock(m_csLock);
    // Also refuses every index once the surfaces are released, as the list is then empty.
    if (index >= m_surfaces.size()) return E_FAIL;
    return m_surfaces[index].CopyTo(surface);
}

STDMETHODIMP CAllocator::AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) {
    CAutoLock lock(m_csLock);
    m_pNotify = ComPtr(notify);
    // A null notify just detaches the renderer.
    if (!notify) return S_OK;
    return notify->SetD3DDevice(m_pDevice.Get(),
                                m_pD3D ? m_pD3D->GetAdapterMonitor(D3DADAPTER_DEFAULT) : nullptr);
}

STDMETHODIMP CAllocator::StartPresenting(DWORD_PTR) {
    CAutoLock lock(m_csLock);
    return m_pDevice ? S_OK : E_FAIL;
}
