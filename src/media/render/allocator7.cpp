#include "media/render/allocator7.h"

#include <new>

#include "platform/win32.h"

namespace {

using DirectDrawCreateExFunction = HRESULT WINAPI(GUID*, void**, REFIID, IUnknown*);

// Whether DirectDraw 7 can work with the window at all; the object itself is not kept, as the
// surfaces are made on the device that the renderer's surfaces come from.
HRESULT ProbeDirectDraw(HWND window) {
    const ModuleHandle ddraw(LoadLibraryW(L"ddraw.dll"));
    const auto create = FindFunction<DirectDrawCreateExFunction>(ddraw.Get(), "DirectDrawCreateEx");
    if (!create) return E_FAIL;
    ComPtr<IDirectDraw7> probe;
    HRESULT result = create(nullptr, probe.PutVoid(), __uuidof(IDirectDraw7), nullptr);
    if (SUCCEEDED(result)) result = probe->SetCooperativeLevel(window, DDSCL_NORMAL);
    return result;
}

}  // namespace

// What the default presenter tells its renderer goes to the real one, and a new device to us too.
// It is a separate object so that the default presenter's reference to it holds no reference to
// us: we hold the default presenter, and a reference back would keep both for ever.
class CAllocator7::CNotifyRelay final : public CUnknown<IVMRSurfaceAllocatorNotify> {
public:
    explicit CNotifyRelay(CAllocator7& presenter) : m_pPresenter(&presenter) {}

    // The renderer holds the presenter, so it is not held here: it is forgotten when the graph lets
    // it go, or when it names another.
    void SetRenderer(IVMRSurfaceAllocatorNotify* renderer) {
        CAutoLock lock(m_csLock);
        m_pRenderer = renderer;
    }
    void ForgetPresenter() {
        CAutoLock lock(m_csLock);
        m_pPresenter = nullptr;
    }

    STDMETHODIMP AdviseSurfaceAllocator(DWORD_PTR id, IVMRSurfaceAllocator* allocator) override {
        return Forward(
            [&](IVMRSurfaceAllocatorNotify& to) { return to.AdviseSurfaceAllocator(id, allocator); });
    }
    STDMETHODIMP SetDDrawDevice(IDirectDraw7* device, HMONITOR monitor) override {
        TellPresenter(device);
        return Forward([&](IVMRSurfaceAllocatorNotify& to) { return to.SetDDrawDevice(device, monitor); });
    }
    STDMETHODIMP ChangeDDrawDevice(IDirectDraw7* device, HMONITOR monitor) override {
        TellPresenter(device);
        return Forward([&](IVMRSurfaceAllocatorNotify& to) { return to.ChangeDDrawDevice(device, monitor); });
    }
    STDMETHODIMP RestoreDDrawSurfaces() override {
        return Forward([&](IVMRSurfaceAllocatorNotify& to) { return to.RestoreDDrawSurfaces(); });
    }
    STDMETHODIMP NotifyEvent(LONG code, LONG_PTR first, LONG_PTR second) override {
        return Forward([&](IVMRSurfaceAllocatorNotify& to) { return to.NotifyEvent(code, first, second); });
    }
    STDMETHODIMP SetBorderColor(COLORREF colour) override {
        return Forward([&](IVMRSurfaceAllocatorNotify& to) { return to.SetBorderColor(colour); });
    }

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<IVMRSurfaceAllocatorNotify>(this, iid); }

    // The renderer may call back into the presenter, so no lock is held while it runs.
    template <class Call>
    HRESULT Forward(const Call& call) {
        IVMRSurfaceAllocatorNotify* renderer = nullptr;
        {
            CAutoLock lock(m_csLock);
            renderer = m_pRenderer;
        }
        return renderer ? call(*renderer) : E_POINTER;
    }

    // Under the lock, so that the presenter cannot go while it is told.
    void TellPresenter(IDirectDraw7* device) {
        CAutoLock lock(m_csLock);
        if (m_pPresenter) m_pPresenter->UseDevice(device);
    }

    CCritSec m_csLock;  // guards both below
    CAllocator7* m_pPresenter;
    IVMRSurfaceAllocatorNotify* m_pRenderer = nullptr;
};

CAllocator7::CAllocator7(HRESULT& result, HWND window) : m_hWnd(window) {
    result = E_FAIL;
    if (!IsWindow(window)) {
        result = E_INVALIDARG;
        return;
    }
    if (FAILED(result = ProbeDirectDraw(window))) return;
    try {
        *m_pRelay.Put() = new CNotifyRelay(*this);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        return;
    }
    result = CreateDefaultPresenter();
}

CAllocator7::~CAllocator7() {
    if (m_pRelay) m_pRelay->ForgetPresenter();
    // The default presenter lets the relay go with its last reference.
    if (m_pDefaultAllocator) m_pDefaultAllocator->AdviseNotify(nullptr);
}

HRESULT CAllocator7::CreateDefaultPresenter() {
    HRESULT result = m_pDefaultAllocator.Create(CLSID_AllocPresenter);
    if (SUCCEEDED(result)) result = m_pDefaultPresenter.QueryFrom(m_pDefaultAllocator.Get());
    if (SUCCEEDED(result)) result = m_pDefaultControl.QueryFrom(m_pDefaultAllocator.Get());
    if (SUCCEEDED(result)) result = m_pDefaultControl->SetVideoClippingWindow(m_hWnd);
    if (SUCCEEDED(result)) result = m_pDefaultAllocator->AdviseNotify(m_pRelay.Get());
    if (FAILED(result)) {
        m_pDefaultControl.Reset();
        m_pDefaultPresenter.Reset();
        m_pDefaultAllocator.Reset();
    }
    return result;
}

HRESULT CAllocator7::Install(IBaseFilter* renderer, HWND window, ComPtr<CAllocator7>& presenter) try {
    presenter.Reset();
    ComPtr<IVMRSurfaceAllocatorNotify> notify;
    if (const HRESULT result = notify.QueryFrom(renderer); FAILED(result)) return result;
    HRESULT result = E_FAIL;
    auto made = MakeCom<CAllocator7>(result, window);
    if (FAILED(result)) return result;
    made->m_pRelay->SetRenderer(notify.Get());
    result = notify->AdviseSurfaceAllocator(kUserId, made.Get());
    if (SUCCEEDED(result)) {
        presenter = std::move(made);
    } else {
        made->Detach();
    }
    return result;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

void CAllocator7::Detach() {
    if (m_pRelay) m_pRelay->SetRenderer(nullptr);
}

// ---- What the default presenter does for us ----

STDMETHODIMP CAllocator7::AllocateSurface(DWORD_PTR id, VMRALLOCATIONINFO* info, DWORD* buffers,
                                          IDirectDrawSurface7** surface) {
    return m_pDefaultAllocator ? m_pDefaultAllocator->AllocateSurface(id, info, buffers, surface) : E_POINTER;
}

STDMETHODIMP CAllocator7::FreeSurface(DWORD_PTR id) {
    return m_pDefaultAllocator ? m_pDefaultAllocator->FreeSurface(id) : E_POINTER;
}

STDMETHODIMP CAllocator7::PrepareSurface(DWORD_PTR id, IDirectDrawSurface7* surface, DWORD flags) {
    return m_pDefaultAllocator ? m_pDefaultAllocator->PrepareSurface(id, surface, flags) : E_POINTER;
}

// The default presenter keeps talking to the relay, which passes it on to this renderer.
STDMETHODIMP CAllocator7::AdviseNotify(IVMRSurfaceAllocatorNotify* notify) {
    if (!m_pDefaultAllocator) return E_POINTER;
    m_pRelay->SetRenderer(notify);
    return m_pDefaultAllocator->AdviseNotify(m_pRelay.Get());
}

STDMETHODIMP CAllocator7::StartPresenting(DWORD_PTR id) {
    return m_pDefaultPresenter ? m_pDefaultPresenter->StartPresenting(id) : E_POINTER;
}

STDMETHODIMP CAllocator7::StopPresenting(DWORD_PTR id) {
    return m_pDefaultPresenter ? m_pDefaultPresenter->StopPresenting(id) : E_POINTER;
}

void CAllocator7::UseDevice(IDirectDraw7* device) {
    CAutoLock lock(m_csLock);
    if (device == m_pDevice.Get()) return;
    m_pDrawing.Reset();
    m_pDevice = ComPtr(device);
}

void CAllocator7::SetZoomArea(const Box& source) {
    CAutoLock lock(m_csLock);
    m_zoomArea = source;
}
