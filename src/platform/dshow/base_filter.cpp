#include "platform/dshow/base_filter.h"

#include "platform/dshow/base_pin.h"
#include "platform/dshow/enumerator.h"

namespace {

IPin* HandOutPin(const ComPtr<IPin>& pin) { return ComPtr(pin).Detach(); }

using CEnumPins = CEnumerator<IEnumPins, ComPtr<IPin>, IPin, HandOutPin>;

}  // namespace

void* CBaseFilter::FindInterface(REFIID iid) {
    return InterfaceOf<IBaseFilter, IMediaFilter, IPersist>(this, iid);
}

void CBaseFilter::NotifyEvent(long code, LONG_PTR first, LONG_PTR second) {
    if (const auto sink = Query<IMediaEventSink>(m_graph)) sink->Notify(code, first, second);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Stop() {
    CAutoLock lock(m_csFilter);
    m_state = State_Stopped;
    for (int i = 0; i < GetPinCount(); ++i) GetPin(i)->Inactive();
    return S_OK;
}

STDMETHODIMP CBaseFilter::Pause() {
    CAutoLock lock(m_csFilter);
    for (int i = 0; m_state == State_Stopped && i < GetPinCount(); ++i) {
        if (const HRESULT result = GetPin(i)->Active(); FAILED(result)) return result;
    }
    m_state = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME) {
    CAutoLock lock(m_csFilter);
    if (const HRESULT result = m_state == State_Stopped ? Pause() : S_OK; FAILED(result)) return result;
    m_state = State_Running;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    CAutoLock lock(m_csFilter);
    m_clock = ComPtr(clock);
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    CAutoLock lock(m_csFilter);
    return m_clock.CopyTo(clock);
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins) try {
    std::vector<ComPtr<IPin>> list;
    for (int i = 0; i < GetPinCount(); ++i) list.emplace_back(GetPin(i));
    return MakeCom<CEnumPins>(std::move(list)).CopyTo(pins);
} catch (...) {
    return E_OUTOFMEMORY;
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin) return E_POINTER;
    for (int i = 0; i < GetPinCount(); ++i) {
        if (GetPin(i)->Name() == id) return ComPtr<IPin>(GetPin(i)).CopyTo(pin);
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    CAutoLock lock(m_csFilter);
    std::ranges::copy(m_name, info->achName);
    return ComPtr(m_graph.load()).CopyTo(&info->pGraph);
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CAutoLock lock(m_csFilter);
    m_graph = graph;
    lstrcpynW(m_name, name ? name : L"", MAX_FILTER_NAME);
    return S_OK;
}
