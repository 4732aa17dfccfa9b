#include "media/render/allocator7.h"

#include <new>
#include <optional>

#include "media/overlay/mono_text.h"
#include "platform/diagnostics.h"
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

CAllocator7::CAllocator7(HRESULT& result, HWND window) : m_hWnd(window), m_osd(RenderMonoText) {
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
    UseDeviceLocked(ComPtr(device));
}

// A new device takes new surfaces.
void CAllocator7::UseDeviceLocked(ComPtr<IDirectDraw7> device) {
    if (device.Get() == m_pDevice.Get()) return;
    m_pDrawing.Reset();
    m_pDevice = std::move(device);
    if (!m_pDevice) return;
    DWORD formats = 0;
    m_pDevice->GetFourCCCodes(&formats, nullptr);
    Diagnostic("inputFormatNum = %d\n", static_cast<int>(formats));
}

void CAllocator7::SetZoomArea(const Box& source) {
    CAutoLock lock(m_csLock);
    m_zoomArea = source;
}

// ---- The region table and the OSD ----

void CAllocator7::SetVideoSize(int width, int height) {
    CAutoLock lock(m_csLock);
    m_regions.SetVideoSize(width, height);
    m_osd.SetVideoSize(width, height);
}

void CAllocator7::TakeOverFrom(CAllocator7& previous) {
    if (&previous == this) return;
    // Copied first, so that no thread ever holds both presenters' locks.
    CSurfaceRegions regions;
    std::optional<COSDRenderer7> osd;
    {
        CAutoLock lock(previous.m_csLock);
        regions = previous.m_regions;
        osd.emplace(previous.m_osd);
    }
    CAutoLock lock(m_csLock);
    regions.SetVideoSize(m_regions.VideoWidth(), m_regions.VideoHeight());
    m_regions = regions;
    m_osd.TakePageFrom(*osd);
}

int CAllocator7::SetRectEditType(RectEditKind kind) {
    CAutoLock lock(m_csLock);
    m_regions.SetRectEditType(kind);
    return 0;
}

int CAllocator7::EditRectArr(int index, const EditRect& rect) {
    CAutoLock lock(m_csLock);
    Diagnostic("@!!!!!!!!!!!!!editRectArr,index:%d,start:(%ld,%ld), end:(%ld,%ld),videoPARAM(%ld,%ld)\n",
               index, long{rect.p1.x}, long{rect.p1.y}, long{rect.p4.x}, long{rect.p4.y},
               long{m_regions.VideoWidth()}, long{m_regions.VideoHeight()});
    return m_regions.EditRectArr(index, rect.selected, rect);
}

int CAllocator7::GetRectArr(int index, EditRect& rect) const {
    CAutoLock lock(m_csLock);
    return m_regions.GetRectArr(index, rect) ? 0 : 1;
}

int CAllocator7::SelectRect(int index) {
    CAutoLock lock(m_csLock);
    return m_regions.SelectRect(index);
}

int CAllocator7::DelRectArr(int index) {
    CAutoLock lock(m_csLock);
    m_regions.DelRectArr(index);
    return 0;
}

int CAllocator7::GetSelectedRect() const {
    CAutoLock lock(m_csLock);
    return m_regions.GetSelectedRect();
}

bool CAllocator7::IsRectArrFull() const {
    CAutoLock lock(m_csLock);
    return m_regions.IsRectArrFull();
}

int CAllocator7::GetRectArrLen() const {
    CAutoLock lock(m_csLock);
    return m_regions.GetRectArrLen();
}

void CAllocator7::SetRectArrLen(int limit) {
    CAutoLock lock(m_csLock);
    m_regions.SetRectArrLen(limit);
}

int CAllocator7::SetRectStatus(int status) {
    CAutoLock lock(m_csLock);
    m_regions.SetRectStatus(status);
    m_osd.SetLabelStatus(status);
    return 0;
}
