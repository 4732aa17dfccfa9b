#include "platform/dshow/base_pin.h"

#include "platform/dshow/enumerator.h"

namespace {

AM_MEDIA_TYPE* HandOutType(const CMediaType& type) {
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy) CopyMediaType(*copy, type);
    return copy;
}

using CEnumMediaTypes = CEnumerator<IEnumMediaTypes, CMediaType, AM_MEDIA_TYPE, HandOutType>;

}  // namespace

CMediaType CBasePin::CurrentMediaType() const {
    CAutoLock lock(m_csConnection);
    return m_type;
}

HRESULT CBasePin::CheckCanConnect() const {
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    return m_filter.State() == State_Stopped ? S_OK : VFW_E_NOT_STOPPED;
}

void CBasePin::SetConnection(IPin* peer, const CMediaType& type) {
    // The old peer may go with its last reference, which must not happen inside the lock.
    const ComPtr<IPin> old = Peer();
    SetAllocator(nullptr);
    CAutoLock lock(m_csConnection);
    m_peer = ComPtr(peer);
    m_type = type;
}

ComPtr<IPin> CBasePin::Peer() const {
    CAutoLock lock(m_csConnection);
    return m_peer;
}

ComPtr<IMemAllocator> CBasePin::Allocator() const {
    CAutoLock lock(m_csConnection);
    return m_allocator;
}

void CBasePin::SetAllocator(IMemAllocator* allocator) {
    const ComPtr<IMemAllocator> old = Allocator();
    CAutoLock lock(m_csConnection);
    m_allocator = ComPtr(allocator);
}

STDMETHODIMP CBasePin::Disconnect() {
    CAutoLock lock(m_filter.FilterLock());
    if (m_filter.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!IsConnected()) return S_FALSE;
    BreakConnection();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = Peer().Detach();
    return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    const HRESULT result = CopyMediaType(*type, CurrentMediaType());
    return IsConnected() ? result : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->dir = m_direction;
    lstrcpynW(info->achName, m_name, MAX_PIN_NAME);
    return ComPtr(&m_filter).CopyTo(&info->pFilter);
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    const size_t length = Name().size() + 1;
    *id = static_cast<wchar_t*>(CoTaskMemAlloc(length * sizeof(wchar_t)));
    if (!*id) return E_OUTOFMEMORY;
    std::copy_n(m_name, length, *id);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    return CheckMediaType(CMediaType(*type)) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types) try {
    std::vector<CMediaType> list;
    if (const auto type = GetMediaType()) list.push_back(*type);
    return MakeCom<CEnumMediaTypes>(std::move(list)).CopyTo(types);
} catch (...) {
    return E_OUTOFMEMORY;
}
