// The drawing surface, and the way of each picture from the renderer's surface into the window.
#include <algorithm>

#include "media/render/allocator7.h"
#include "platform/diagnostics.h"

namespace {

// The device that a surface belongs to, as its own interface.
ComPtr<IDirectDraw7> DeviceOf(IDirectDrawSurface7& surface) {
    ComPtr<IUnknown> owner;
    if (FAILED(surface.GetDDInterface(owner.PutVoid())) || !owner) return {};
    return Query<IDirectDraw7>(owner.Get());
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The layout of a locked surface, for the pixel writer.
SurfaceFormat FormatOf(const DDPIXELFORMAT& format) {
    if (!(format.dwFlags & DDPF_RGB)) return {.bytesPerPixel = 0};
    return {.bytesPerPixel = static_cast<int>(format.dwRGBBitCount / 8),
            .redMask = format.dwRBitMask,
            .greenMask = format.dwGBitMask,
            .blueMask = format.dwBBitMask,
            .alphaMask = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0};
}

}  // namespace

STDMETHODIMP CAllocator7::PresentImage(DWORD_PTR, VMRPRESENTATIONINFO* info) {
    if (!info || !info->lpSurf) return E_POINTER;
    CAutoLock lock(m_csLock);
    IDirectDrawSurface7& presented = *info->lpSurf;
    // A picture that cannot be shown now is skipped: the next one tries again.
    if (FAILED(FollowDevice(presented)) || !m_pDrawing) return S_OK;
    DDSURFACEDESC2 description{.dwSize = sizeof description};
    if (FAILED(presented.GetSurfaceDesc(&description))) return S_OK;
    RECT source = PictureArea(description);
    RECT whole{0, 0, m_drawingSize.cx, m_drawingSize.cy};
    HRESULT result = m_pDrawing->Blt(&whole, &presented, &source, DDBLT_WAIT, nullptr);
    if (result == DDERR_SURFACELOST) {
        m_pDrawing->Restore();
        return S_OK;
    }
    if (FAILED(result)) return S_OK;
    DrawOverlays();
    if (SUCCEEDED(result = ShowDrawingSurface())) ++m_presented;
    return S_OK;
}

// The surfaces of a blit must share a device: ours follow the one that the pictures come on,
// whether or not the default presenter named it.
HRESULT CAllocator7::FollowDevice(IDirectDrawSurface7& presented) {
    const ComPtr<IDirectDraw7> device = DeviceOf(presented);
    if (!device) return E_FAIL;
    UseDeviceLocked(device);
    return m_pDrawing ? S_OK : CreateDrawingSurface();
}

// Of the window's size at the time, in the display's format; a window that grows later stretches
// it in the last step.
HRESULT CAllocator7::CreateDrawingSurface() {
    const SIZE size = ClientSize(m_hWnd);
    if (size.cx <= 0 || size.cy <= 0) return E_FAIL;
    Diagnostic("@@@@@%d,%d@@@@\n", static_cast<int>(size.cx), static_cast<int>(size.cy));
    DDSURFACEDESC2 description{.dwSize = sizeof description};
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.dwWidth = static_cast<DWORD>(size.cx);
    description.dwHeight = static_cast<DWORD>(size.cy);
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    const HRESULT result = m_pDevice->CreateSurface(&description, m_pDrawing.Put(), nullptr);
    if (SUCCEEDED(result)) m_drawingSize = size;
    return result;
}

// The zoom's part, kept inside the picture, or all of it.
RECT CAllocator7::PictureArea(const DDSURFACEDESC2& presented) const {
    const LONG videoWidth = m_regions.VideoWidth();
    const LONG videoHeight = m_regions.VideoHeight();
    const LONG width = std::min<LONG>(presented.dwWidth, videoWidth > 0 ? videoWidth : presented.dwWidth);
    const LONG height =
        std::min<LONG>(presented.dwHeight, videoHeight > 0 ? videoHeight : presented.dwHeight);
    const Box& zoom = m_zoomArea;
    if (zoom.width <= 0 || zoom.height <= 0 || width <= 0 || height <= 0) return {0, 0, width, height};
    const LONG left = std::clamp<LONG>(zoom.x, 0, width - 1);
    const LONG top = std::clamp<LONG>(zoom.y, 0, height - 1);
    const LONG right = std::clamp<LONG>(static_cast<LONG>(int64_t{zoom.x} + zoom.width), left + 1, width);
    const LONG bottom = std::clamp<LONG>(static_cast<LONG>(int64_t{zoom.y} + zoom.height), top + 1, height);
    return {left, top, right, bottom};
}

void CAllocator7::DrawOverlays() {
    DDSURFACEDESC2 locked{.dwSize = sizeof locked};
    HRESULT result;
    while ((result = m_pDrawing->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)) ==
           DDERR_WASSTILLDRAWING) {
    }
    if (FAILED(result) || !locked.lpSurface) return;
    const size_t bytes = static_cast<size_t>(std::max<LONG>(locked.lPitch, 0)) * locked.dwHeight;
    const SurfaceFormat format = FormatOf(locked.ddpfPixelFormat);
    const SurfaceCanvas canvas({static_cast<uint8_t*>(locked.lpSurface), bytes}, locked.lPitch,
                               static_cast<int>(locked.dwWidth), static_cast<int>(locked.dwHeight), format);
    m_regions.Draw(canvas, format,
                   [&](std::wstring_view text, Point at) { m_osd.DrawLabel(canvas, format, text, at); });
    m_osd.Draw(canvas, format);
    m_pDrawing->Unlock(nullptr);
}

// GDI takes the picture into the window wherever it lies and whatever covers it, with no clipper
// or cooperation asked of the default presenter's device.
HRESULT CAllocator7::ShowDrawingSurface() {
    const SIZE window = ClientSize(m_hWnd);
    if (window.cx <= 0 || window.cy <= 0) return E_FAIL;
    HDC surface = nullptr;
    if (const HRESULT result = m_pDrawing->GetDC(&surface); FAILED(result)) return result;
    BOOL shown = FALSE;
    if (const HDC target = GetDC(m_hWnd)) {
        if (window.cx == m_drawingSize.cx && window.cy == m_drawingSize.cy) {
            shown = BitBlt(target, 0, 0, window.cx, window.cy, surface, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(target, COLORONCOLOR);
            shown = StretchBlt(target, 0, 0, window.cx, window.cy, surface, 0, 0, m_drawingSize.cx,
                               m_drawingSize.cy, SRCCOPY);
        }
        ReleaseDC(m_hWnd, target);
    }
    m_pDrawing->ReleaseDC(surface);
    return shown ? S_OK : E_FAIL;
}
