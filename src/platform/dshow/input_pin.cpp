#include "platform/dshow/input_pin.h"

#include <algorithm>

namespace {

bool IsMediaStream(IMediaSample* sample) {
    const auto extended = Query<IMediaSample2>(sample);
    AM_SAMPLE2_PROPERTIES properties{};
    return !extended ||
           FAILED(extended->GetProperties(sizeof properties, reinterpret_cast<BYTE*>(&properties))) ||
           properties.dwStreamId == AM_STREAM_MEDIA;
}

}  // namespace

std::span<uint8_t> SampleBuffer(IMediaSample& sample) {
    BYTE* data = nullptr;
    if (FAILED(sample.GetPointer(&data)) || !data) return {};
    return {data, static_cast<size_t>(std::max(sample.GetSize(), 0L))};
}

std::span<const uint8_t> SampleData(IMediaSample& sample) {
    const auto buffer = SampleBuffer(sample);
    return buffer.first(std::min<size_t>(std::max(sample.GetActualDataLength(), 0L), buffer.size()));
}

CBaseInputPin::CBaseInputPin(CBaseFilter& filter, const wchar_t* name)
    : CUnknown(filter, name, PINDIR_INPUT) {
    ShareLifetimeWith(filter);
}

STDMETHODIMP CBaseInputPin::ReceiveConnection(IPin* peer, const AM_MEDIA_TYPE* type) {
    if (!peer || !type) return E_POINTER;
    CAutoLock lock(m_filter.FilterLock());
    if (const HRESULT result = CheckCanConnect(); FAILED(result)) return result;
    if (QueryAccept(type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    SetConnection(peer, CMediaType(*type));
    return S_OK;
}

STDMETHODIMP CBaseInputPin::BeginFlush() {
    m_flushing = true;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
    m_flushing = false;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
    ComPtr<IMemAllocator> own = Allocator();
    if (const HRESULT result = own ? S_OK : own.Create(CLSID_MemoryAllocator); FAILED(result)) return result;
    SetAllocator(own.Get());
    return own.CopyTo(allocator);
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
    if (!allocator) return E_POINTER;
    SetAllocator(allocator);
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) try {
    if (!sample) return E_POINTER;
    if (m_filter.State() == State_Stopped) return VFW_E_WRONG_STATE;
    if (m_flushing) return S_FALSE;

    MediaTypePtr changed;
    if (sample->GetMediaType(changed.Put()) == S_OK && changed && QueryAccept(changed.Get()) != S_OK) {
        return VFW_E_INVALIDMEDIATYPE;
    }
    return IsMediaStream(sample) ? OnSample(*sample) : S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
    if (!samples || !processed) return E_POINTER;
    for (*processed = 0; *processed < count; ++*processed) {
        if (const HRESULT result = Receive(samples[*processed]); result != S_OK) return result;
    }
    return S_OK;
}

HRESULT CRenderedInputPin::Active() {
    m_ended = false;
    return S_OK;
}

STDMETHODIMP CRenderedInputPin::EndOfStream() {
    if (!m_ended.exchange(true)) {
        m_filter.NotifyEvent(EC_COMPLETE, S_OK,
                             reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(&m_filter)));
    }
    return S_OK;
}

STDMETHODIMP CRenderedInputPin::EndFlush() {
    m_ended = false;
    return CBaseInputPin::EndFlush();
}
