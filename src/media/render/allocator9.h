// Our allocator-presenter for the Video Mixing Renderer 9 in renderless mode.
#pragma once

#include <d3d9.h>
#include <dshow.h>
#include <vmr9.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "media/render/plane_scene.h"
#include "platform/com.h"
#include "platform/sync.h"

// Owns a Direct3D 9 device on the video window, lends the renderer the surfaces that it fills and
// draws each finished one into the window. Every holder counts: the renderer, the graph that made
// it, and any thread in the middle of a call, so it goes only after the last of them.
class CAllocator final : public CUnknown<IVMRSurfaceAllocator9, IVMRImagePresenter9> {
public:
    // The identifier under which the presenter registers with the renderer.
    static constexpr DWORD_PTR kUserId = 0xACDCACDC;

    // The result is E_INVALIDARG for something that is not a window, E_FAIL without Direct3D 9,
    // otherwise that of creating the device.
    CAllocator(HRESULT& result, HWND window);

    // Makes a presenter for the window and registers it with a renderer that is in renderless mode.
    // The presenter is handed out only when all of that succeeded.
    static HRESULT Install(IBaseFilter* renderer, HWND window, ComPtr<CAllocator>& presenter);

    STDMETHODIMP InitializeDevice(DWORD_PTR id, VMR9AllocationInfo* info, DWORD* count) override;
    STDMETHODIMP TerminateDevice(DWORD_PTR id) override;
    STDMETHODIMP GetSurface(DWORD_PTR id, DWORD index, DWORD flags, IDirect3DSurface9** surface) override;
    STDMETHODIMP AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override;

    STDMETHODIMP StartPresenting(DWORD_PTR id) override;
    STDMETHODIMP StopPresenting(DWORD_PTR) override { return S_OK; }
    STDMETHODIMP PresentImage(DWORD_PTR id, VMR9PresentationInfo* info) override;

    // Written by the window thread. Full screen sizes the target as the display; a reset request
    // fits the target to the window again after the next picture.
    std::atomic<bool> m_bFullScreen = false;
    std::atomic<bool> m_bResetRequest = false;

    // Pictures that reached the window.
    uint64_t PresentedCount() const { return m_presented; }
    // The part of the picture that fills the window, in video pixels; empty for all of it.
    void SetZoomArea(const Box& source);
    // Where the region model puts its translucent covers; they have a lock of their own.
    ICoverScene& Covers() { return m_scene; }

private:
    void* FindInterface(REFIID iid) override {
        return InterfaceOf<IVMRSurfaceAllocator9, IVMRImagePresenter9>(this, iid);
    }

    // The device and its target on the window.
    D3DPRESENT_PARAMETERS PresentParameters() const;
    HRESULT CreateDevice();
    HRESULT CreateTarget();
    HRESULT RecoverDevice();
    HRESULT PresentPicture(IDirect3DSurface9& surface);
    HRESULT DrawPicture(IDirect3DSurface9& surface, IDirect3DSurface9& target);
    // The part of the picture in video pixels that fills the window: the zoom's, kept inside the
    // picture, or all of it.
    RECT PictureArea() const;

    HRESULT AllocateSurfaces(VMR9AllocationInfo& request, DWORD& count);
    void ReleaseSurfaces();

    CCritSec m_csLock;  // guards all below
    const HWND m_hWnd;
    ComPtr<IDirect3D9> m_pD3D;
    ComPtr<IDirect3DDevice9> m_pDevice;
    ComPtr<IVMRSurfaceAllocatorNotify9> m_pNotify;
    CPlaneScene m_scene;
    std::vector<ComPtr<IDirect3DSurface9>> m_surfaces;
    ComPtr<IDirect3DSwapChain9> m_pSwapChain;
    ComPtr<IDirect3DSurface9> m_pRenderTarget;  // the swap chain's back buffer
    // The renderer's surfaces are not textures: each is stretched into the target.
    bool m_bPlainSurfaces = false;
    D3DTEXTUREFILTERTYPE m_stretchFilter = D3DTEXF_NONE;

    Box m_zoomArea;           // empty for the whole picture
    int m_nVideoWidth = 640;  // of the picture
    int m_nVideoHeight = 480;
    int m_nSurfaceWidth = 640;  // of its surfaces, which may be larger
    int m_nSurfaceHeight = 480;
    std::atomic<uint64_t> m_presented = 0;
};
