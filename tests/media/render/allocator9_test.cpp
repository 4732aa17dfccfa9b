/*
 * Runs a CAllocator against a fake renderer, with no filter graph, and judges it by the pixels on
 * the screen. A Session joins the two, has the presenter allocate two surfaces through the
 * renderer and paints the second one, which Shows then presents until the window is teal all over.
 * The fake renderer records the flags of each allocation, so a test can tell which kind of surface
 * was granted. The last test goes without a renderer and checks the error codes and the COM
 * identity.
 */
#include "media/render/allocator9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/render/push_source.h"
#include "media/render/screen.h"

namespace {

// D3DFORMAT has no enumerator for this FourCC, hence the cast.
constexpr D3DFORMAT kYV12 = static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'V', '1', '2'));
// Each channel is more than LooksLike's tolerance away from 0 and 255, and red is far from blue,
// so a black or white window or swapped channels cannot pass.
constexpr Rgb kTeal{40, 160, 150};

// The renderer's side: it allocates as the system's renderer does, and refuses textures when told.
class CFakeRenderer final : public CUnknown<IVMRSurfaceAllocatorNotify9> {
public:
    explicit CFakeRenderer(bool takesTextures) : m_takesTextures(takesTextures) {}

    STDMETHODIMP AdviseSurfaceAllocator(DWORD_PTR, IVMRSurfaceAllocator9*) override { return S_OK; }
    // The device must be set before AllocateSurfaceHelper runs, which creates its surfaces on it.
    STDMETHODIMP SetD3DDevice(IDirect3DDevice9* device, HMONITOR) override {
        m_device = ComPtr(device);
        return device ? S_OK : E_POINTER;
    }
    STDMETHODIMP ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override {
        return SetD3DDevice(device, monitor);
    }
    STDMETHODIMP NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    STDMETHODIMP AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count,
                                       IDirect3DSurface9** surfaces) override {
        // Recorded before the refusal below, so the last entry is the latest attempt and, once a
        // Session is ready, the one that was granted.
        m_flags.push_back(info->dwFlags);
        const bool texture = info->dwFlags & VMR9AllocFlag_TextureSurface;
        if (texture && !m_takesTextures) return E_INVALIDARG;
        for (DWORD i = 0; i < *count; ++i) {
            HRESULT result = S_OK;
            if (texture) {
                ComPtr<IDirect3DTexture9> made;
                // A texture in the default pool can be locked only if it is dynamic, and Paint
                // locks the surface.
                result = m_device->CreateTexture(info->dwWidth, info->dwHeight, 1, D3DUSAGE_DYNAMIC,
                                                 info->Format, D3DPOOL_DEFAULT, made.Put(), nullptr);
                // The surface shares its texture's lifetime, so the texture outlives the local
                // pointer for as long as the caller holds the surface.
                if (SUCCEEDED(result)) result = made->GetSurfaceLevel(0, &surfaces[i]);
            } else {
                result = m_device->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format,
                                                               D3DPOOL_DEFAULT, &surfaces[i], nullptr);
            }
            if (FAILED(result)) return result;
        }
        return S_OK;
    }

    std::vector<DWORD> m_flags;

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<IVMRSurfaceAllocatorNotify9>(this, iid); }

    const bool m_takesTextures;
    ComPtr<IDirect3DDevice9> m_device;
};

// Paints the whole surface in one colour, as the renderer copies a picture in.
HRESULT Paint(IDirect3DSurface9& surface, Rgb colour) {
    D3DSURFACE_DESC description{};
    surface.GetDesc(&description);
    D3DLOCKED_RECT locked{};
    if (const HRESULT result = surface.LockRect(&locked, nullptr, 0); FAILED(result)) return result;
    auto* const bytes = static_cast<uint8_t*>(locked.pBits);
    const UINT height = description.Height;
    if (description.Format == kYV12) {
        const YCbCr yuv = ToYCbCr(colour);
        std::memset(bytes, yuv.y, locked.Pitch * height);
        // V comes before U, each with half the pitch and half the rows. With a pitch of 176 and
        // 144 rows, luma takes 25344 bytes, V the 6336 from there, and U starts at 31680, which is
        // 5/4 of the luma size.
        std::memset(bytes + locked.Pitch * height, yuv.cr, locked.Pitch / 2 * height / 2);
        std::memset(bytes + locked.Pitch * height * 5 / 4, yuv.cb, locked.Pitch / 2 * height / 2);
    } else {
        // Blue is in the lowest byte and the unused top byte is filled: kTeal becomes 0xFF28A096.
        const uint32_t pixel = 0xFF000000u | colour.r << 16 | colour.g << 8 | colour.b;
        for (UINT row = 0; row < height; ++row) {
            // Rows are stepped by the pitch, which the driver may make larger than four bytes a
            // pixel times the width.
            auto* const line = reinterpret_cast<uint32_t*>(bytes + row * locked.Pitch);
            std::fill_n(line, description.Width, pixel);
        }
    }
    return surface.UnlockRect();
}

// Looks at nine points: the corners, the middles of the edges and the centre. A picture that
// leaves a border uncovered fails at the edges.
bool FillsWindow(const CTestWindow& window, Rgb colour) {
    for (const double x : {0.0, 0.5, 1.0}) {
        for (const double y : {0.0, 0.5, 1.0}) {
            if (!LooksLike(window.PixelAt(x, y), colour)) return false;
        }
    }
    return true;
}

// A presenter on the window with a renderer that has allocated its surfaces, the second painted.
struct Session {
    // Each step runs only if the one before it succeeded. After a failure ready stays false and
    // the pointers may be null, so tests must check it before calling Shows.
    Session(HWND window, bool takesTextures, D3DFORMAT format) {
        HRESULT result = E_FAIL;
        presenter = MakeCom<CAllocator>(result, window);
        if (FAILED(result)) return;
        renderer = MakeCom<CFakeRenderer>(takesTextures);
        VMR9AllocationInfo request{};
        request.dwFlags = VMR9AllocFlag_OffscreenSurface;
        request.dwWidth = 176;
        request.dwHeight = 144;
        request.Format = format;
        request.Pool = D3DPOOL_DEFAULT;
        request.MinBuffers = 2;
        DWORD count = 2;
        // The renderer has to be advised first, because InitializeDevice allocates through it;
        // without one it returns E_FAIL.
        if (SUCCEEDED(result = presenter->AdviseNotify(renderer.Get())))
            result = presenter->InitializeDevice(CAllocator::kUserId, &request, &count);
        // Index 1 is the second surface. As only this one is painted, the window turns teal only
        // if PresentImage draws the surface it is handed.
        if (SUCCEEDED(result)) result = presenter->GetSurface(CAllocator::kUserId, 1, 0, surface.Put());
        if (SUCCEEDED(result)) result = Paint(*surface, kTeal);
        if (SUCCEEDED(result)) result = presenter->StartPresenting(CAllocator::kUserId);
        ready = SUCCEEDED(result);
    }

    // Presents until the window shows the painted surface all over.
    bool Shows(const CTestWindow& window) {
        VMR9PresentationInfo picture{};
        picture.lpSurf = surface.Get();
        return window.WaitUntil([&] {
            return presenter->PresentImage(CAllocator::kUserId, &picture) == S_OK &&
                   FillsWindow(window, kTeal);
        });
    }

    bool ready = false;
    ComPtr<CAllocator> presenter;
    ComPtr<CFakeRenderer> renderer;
    ComPtr<IDirect3DSurface9> surface;
};

TEST(Allocator9, DrawsEverySurfaceKindThatTheRendererHands) {
    struct Case {
        const char* name;
        bool takesTextures;
        D3DFORMAT format;
        DWORD grantedFlag;
    };
    const Case cases[] = {
        {"textures", true, D3DFMT_X8R8G8B8, VMR9AllocFlag_TextureSurface},
        {"plain RGB surfaces", false, D3DFMT_X8R8G8B8, VMR9AllocFlag_OffscreenSurface},
        {"plain YV12 surfaces", false, kYV12, VMR9AllocFlag_OffscreenSurface},
    };
    CTestWindow window(320, 240);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Session session(window.Video(), test.takesTextures, test.format);
        ASSERT_TRUE(session.ready);
        // Session asks for an offscreen surface in every case, so a granted texture means that the
        // presenter asked for textures on its own. Where textures are refused, the last request
        // must be for an offscreen surface.
        EXPECT_TRUE(session.renderer->m_flags.back() & test.grantedFlag);
        ComPtr<IDirect3DSurface9> beyond;
        // Two surfaces were allocated, so 1 is the last valid index.
        EXPECT_EQ(session.presenter->GetSurface(CAllocator::kUserId, 2, 0, beyond.Put()), E_FAIL);
        EXPECT_TRUE(session.Shows(window));
        EXPECT_EQ(session.presenter->TerminateDevice(CAllocator::kUserId), S_OK);
    }
}

TEST(Allocator9, StartsOnAWindowWithoutSizeAndFollowsItsResize) {
    CTestWindow window(0, 0);
    Session session(window.Video(), false, kYV12);
    ASSERT_TRUE(session.ready);
    window.Resize(200, 150);
    // The test raises the request by hand after the resize; the presenter has to clear it while
    // presenting, as checked below.
    session.presenter->m_bResetRequest = true;
    EXPECT_TRUE(session.Shows(window));
    EXPECT_FALSE(session.presenter->m_bResetRequest);
}

TEST(Allocator9, RefusesWhatItCannotServe) {
    HRESULT result = S_OK;
    MakeCom<CAllocator>(result, nullptr);
    EXPECT_EQ(result, E_INVALIDARG);

    CTestWindow window(64, 48);
    const auto presenter = MakeCom<CAllocator>(result, window.Video());
    ASSERT_EQ(result, S_OK);
    VMR9AllocationInfo request{};
    request.dwWidth = 64;
    request.dwHeight = 48;
    request.Format = kYV12;
    DWORD count = 1;
    EXPECT_EQ(presenter->InitializeDevice(0, &request, &count), E_FAIL) << "no renderer to allocate";
    // There is still no renderer, so E_INVALIDARG in place of E_FAIL shows that the size is
    // checked first.
    request.dwWidth = 0;
    EXPECT_EQ(presenter->InitializeDevice(0, &request, &count), E_INVALIDARG);
    EXPECT_EQ(presenter->PresentImage(0, nullptr), E_POINTER);
    ComPtr<IDirect3DSurface9> surface;
    // No initialization has succeeded, so even index 0 has no surface.
    EXPECT_EQ(presenter->GetSurface(0, 0, 0, surface.Put()), E_FAIL);

    // COM identity: asking any interface of one object for IUnknown must give the same pointer.
    // The cast picks one base, since the presenter reaches IUnknown through several interfaces.
    const auto part = Query<IVMRImagePresenter9>(static_cast<IVMRSurfaceAllocator9*>(presenter.Get()));
    ASSERT_TRUE(part);
    EXPECT_EQ(Query<IUnknown>(part.Get()).Get(),
              static_cast<IUnknown*>(static_cast<IVMRSurfaceAllocator9*>(presenter.Get())));
}

}  // namespace
