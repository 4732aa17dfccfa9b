#include "platform/dshow/output_pin.h"

#include <algorithm>

CBaseOutputPin::CBaseOutputPin(CBaseFilter& filter, const wchar_t* name)
    : CUnknown(filter, name, PINDIR_OUTPUT) {
    ShareLifetimeWith(filter);
}

STDMETHODIMP CBaseOutputPin::Connect(IPin* peer, const AM_MEDIA_TYPE* type) {
    if (!peer) return E_POINTER;
    CAutoLock lock(m_filter.FilterLock());
    if (const HRESULT result = CheckCanConnect(); FAILED(result)) return result;
    const auto input = Query<IMemInputPin>(peer);
    if (!input) return VFW_E_NO_TRANSPORT;
    const auto own = GetMediaType();
    if (!own || (type && !own->Matches(*type))) return VFW_E_NO_ACCEPTABLE_TYPES;

    // The peer may ask about the connection while it is still deciding.
    SetConnection(peer, *own);
    HRESULT result = peer->ReceiveConnection(this, &*own);
    if (SUCCEEDED(result) && FAILED(result = DecideAllocator(*input))) peer->Disconnect();
    if (FAILED(result)) BreakConnection();
    return FAILED(result) ? result : S_OK;
}

// The input pin's own allocator saves a renderer a copy, but not every pin offers one.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin& input) {
    ComPtr<IMemAllocator> allocator;
    if (SUCCEEDED(input.GetAllocator(allocator.Put())) && SUCCEEDED(UseAllocator(input, *allocator)))
        return S_OK;
    const HRESULT result = allocator.Create(CLSID_MemoryAllocator);
    return FAILED(result) ? result : UseAllocator(input, *allocator);
}

HRESULT CBaseOutputPin::UseAllocator(IMemInputPin& input, IMemAllocator& allocator) {
    ALLOCATOR_PROPERTIES wanted{};
    input.GetAllocatorRequirements(&wanted);
    const BufferRequest request = DecideBufferSize();
    wanted.cBuffers = request.count;
    wanted.cbBuffer = request.size;
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);

    ALLOCATOR_PROPERTIES granted{};
    if (const HRESULT result = allocator.SetProperties(&wanted, &granted); FAILED(result)) return result;
    if (granted.cbBuffer < request.size) return E_FAIL;
    if (const HRESULT result = input.NotifyAllocator(&allocator, FALSE); FAILED(result)) return result;
    SetAllocator(&allocator);
    return S_OK;
}

HRESULT CBaseOutputPin::Active() {
    const auto allocator = Allocator();
    return allocator ? allocator->Commit() : S_OK;
}

void CBaseOutputPin::Inactive() {
    if (const auto allocator = Allocator()) allocator->Decommit();
}

ComPtr<IMediaSample> CBaseOutputPin::GetDeliveryBuffer() {
    ComPtr<IMediaSample> sample;
    const auto allocator = Allocator();
    if (!allocator || FAILED(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0))) return {};
    return sample;
}

HRESULT CBaseOutputPin::Deliver(IMediaSample& sample) {
    const auto input = Query<IMemInputPin>(Peer().Get());
    return input ? input->Receive(&sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::CallPeer(HRESULT (STDMETHODCALLTYPE IPin::*method)()) {
    const auto peer = Peer();
    return peer ? (peer.Get()->*method)() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream() { return CallPeer(&IPin::EndOfStream); }
HRESULT CBaseOutputPin::DeliverBeginFlush() { return CallPeer(&IPin::BeginFlush); }
HRESULT CBaseOutputPin::DeliverEndFlush() { return CallPeer(&IPin::EndFlush); }
