// Our allocator-presenter for the Video Mixing Renderer 7 in renderless mode, for systems where the
// Video Mixing Renderer 9 cannot be had.
#pragma once

#include <ddraw.h>
#include <dshow.h>

#include <atomic>
#include <cstdint>

#include "media/overlay/osd_renderer7.h"
#include "media/overlay/surface_regions.h"
#include "platform/com.h"
#include "platform/sync.h"

__CRT_UUID_DECL(IVMRSurfaceAllocator, 0x31CE832E, 0x4484, 0x458B, 0x8C, 0xCA, 0xF4, 0xD7, 0xE3, 0xDB, 0x0B,
                0x52)
__CRT_UUID_DECL(IVMRImagePresenter, 0xCE704FE7, 0xE71E, 0x41FB, 0xBA, 0xA2, 0xC4, 0x40, 0x3E, 0x11, 0x82,
                0xF5)
__CRT_UUID_DECL(IVMRSurfaceAllocatorNotify, 0xAADA05A8, 0x5A4E, 0x4729, 0xAF, 0x0B, 0xCE, 0xA2, 0x7A, 0xED,
                0x51, 0xE2)
__CRT_UUID_DECL(IVMRWindowlessControl, 0x0EB1088C, 0x4DCD, 0x46F0, 0x87, 0x8F, 0x39, 0xDA, 0xE8, 0x6A, 0x51,
                0xB7)
__CRT_UUID_DECL(IVMRFilterConfig, 0x9E5530C5, 0x7034, 0x48B4, 0xBB, 0x46, 0x0B, 0x8A, 0x6E, 0xFC, 0x8E, 0x36)
__CRT_UUID_DECL(IDirectDraw7, 0x15E65EC0, 0x3B9C, 0x11D2, 0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B)

// Leaves the renderer's surfaces to the platform's default allocator-presenter, and presents each
// picture itself: the zoom's part of it is stretched onto a drawing surface of ours, made on the
// DirectDraw device of the presented surfaces, the overlays are drawn into that, and the result is
// drawn into the window. Every holder counts (the renderer, the graph that made it, the tools' path
// and any thread in the middle of a call), so it goes only after the last of them.
class CAllocator7 final : public CUnknown<IVMRSurfaceAllocator, IVMRImagePresenter> {
public:
    // The identifier under which the presenter registers with the renderer.
    static constexpr DWORD_PTR kUserId = 0x1234ACDE;

    // The result is E_INVALIDARG for something that is not a window, E_FAIL without DirectDraw 7,
    // otherwise that of making the default allocator-presenter.
    CAllocator7(HRESULT& result, HWND window);
    ~CAllocator7() override;

    // Makes a presenter for the window and registers it with a renderer that is in renderless mode.
    // The presenter is handed out only when all of that succeeded.
    static HRESULT Install(IBaseFilter* renderer, HWND window, ComPtr<CAllocator7>& presenter);

    STDMETHODIMP AllocateSurface(DWORD_PTR id, VMRALLOCATIONINFO* info, DWORD* buffers,
                                 IDirectDrawSurface7** surface) override;
    STDMETHODIMP FreeSurface(DWORD_PTR id) override;
    STDMETHODIMP PrepareSurface(DWORD_PTR id, IDirectDrawSurface7* surface, DWORD flags) override;
    STDMETHODIMP AdviseNotify(IVMRSurfaceAllocatorNotify* notify) override;

    STDMETHODIMP StartPresenting(DWORD_PTR id) override;
    STDMETHODIMP StopPresenting(DWORD_PTR id) override;
    STDMETHODIMP PresentImage(DWORD_PTR id, VMRPRESENTATIONINFO* info) override;

    // The graph lets the renderer go: nothing is told to it any more.
    void Detach();
    // The part of the picture that fills the window, in video pixels; empty for all of it.
    void SetZoomArea(const Box& source);
    // Pictures that reached the window.
    uint64_t PresentedCount() const { return m_presented; }

    // The region table and the OSD, drawn over every picture. What the page drew and placed on a
    // presenter that went before goes over to this one, at this one's video size.
    void SetVideoSize(int width, int height);
    void TakeOverFrom(CAllocator7& previous);
    int SetRectEditType(RectEditKind kind);
    // The index stored into, or -1. The rect's selected flag asks for it to be the one selected.
    int EditRectArr(int index, const EditRect& rect);
    // 1, leaving the entry, for an index outside the limit.
    int GetRectArr(int index, EditRect& rect) const;
    int SelectRect(int index);
    int DelRectArr(int index);  // a negative index deletes all
    int GetSelectedRect() const;
    bool IsRectArrFull() const;
    int GetRectArrLen() const;
    void SetRectArrLen(int limit);
    // 0 greys the shapes and labels, 1 gives them their colours.
    int SetRectStatus(int status);
    // Runs the edit of the OSD while no picture is drawn.
    template <class Edit>
    auto EditOSD(const Edit& edit) {
        CAutoLock lock(m_csLock);
        return edit(m_osd);
    }

private:
    class CNotifyRelay;

    void* FindInterface(REFIID iid) override {
        return InterfaceOf<IVMRSurfaceAllocator, IVMRImagePresenter>(this, iid);
    }

    HRESULT CreateDefaultPresenter();
    // From the default presenter, through the relay: the surfaces go with a device that changes.
    void UseDevice(IDirectDraw7* device);

    // All under m_csLock.
    HRESULT FollowDevice(IDirectDrawSurface7& presented);
    HRESULT CreateDrawingSurface();
    RECT PictureArea(const DDSURFACEDESC2& presented) const;
    void DrawOverlays();
    HRESULT ShowDrawingSurface();
    void UseDeviceLocked(ComPtr<IDirectDraw7> device);

    const HWND m_hWnd;
    // Set once by the constructor and let go by the destructor: the calls into them need no lock,
    // and none is held while they run, since the default presenter calls back through the relay.
    ComPtr<CNotifyRelay> m_pRelay;
    ComPtr<IVMRSurfaceAllocator> m_pDefaultAllocator;
    ComPtr<IVMRImagePresenter> m_pDefaultPresenter;
    ComPtr<IVMRWindowlessControl> m_pDefaultControl;

    mutable CCritSec m_csLock;  // guards all below
    ComPtr<IDirectDraw7> m_pDevice;
    ComPtr<IDirectDrawSurface7> m_pDrawing;
    SIZE m_drawingSize{};
    Box m_zoomArea;  // empty for the whole picture
    CSurfaceRegions m_regions;
    COSDRenderer7 m_osd;
    std::atomic<uint64_t> m_presented = 0;
};
