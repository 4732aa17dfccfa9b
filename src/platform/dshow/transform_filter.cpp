#include "platform/dshow/transform_filter.h"

CBasePin* CTransformFilter::GetPin(int index) {
    if (index == 0) return &m_input;
    return index == 1 ? &m_output : nullptr;
}

STDMETHODIMP CTransformFilter::Stop() {
    const HRESULT result = CBaseFilter::Stop();
    CAutoLock idle(m_csReceive);
    return result;
}

HRESULT CTransformFilter::InputPin::OnSample(IMediaSample& sample) {
    CAutoLock lock(m_owner.m_csReceive);
    return m_owner.State() == State_Stopped ? VFW_E_WRONG_STATE : m_owner.Transform(sample);
}

STDMETHODIMP CTransformFilter::InputPin::BeginFlush() {
    CBaseInputPin::BeginFlush();
    return m_owner.m_output.DeliverBeginFlush();
}

STDMETHODIMP CTransformFilter::InputPin::EndFlush() {
    CAutoLock lock(m_owner.m_csReceive);
    m_owner.OnFlushed();
    const HRESULT result = m_owner.m_output.DeliverEndFlush();
    CBaseInputPin::EndFlush();
    return result;
}

// A renderer may propose our own type again with another stride.
HRESULT CTransformFilter::OutputPin::CheckMediaType(const CMediaType& type) {
    const auto own = GetMediaType();
    return own && own->Matches(type) ? S_OK : E_FAIL;
}

std::optional<CMediaType> CTransformFilter::OutputPin::GetMediaType() {
    if (!m_owner.m_input.IsConnected()) return {};
    return m_owner.GetMediaType(m_owner.m_input.CurrentMediaType());
}

BufferRequest CTransformFilter::OutputPin::DecideBufferSize() {
    return m_owner.DecideBufferSize(m_owner.m_input.CurrentMediaType());
}
