#include "media/filters/net_sender.h"

#include "core/media_types.h"

CNetInputPin::CNetInputPin(CFilterNetSender& owner) : CRenderedInputPin(owner, L"Input"), m_owner(owner) {}

// Only the format tag tells the encoders' G.711 from raw PCM: both travel as PCM's subtype.
HRESULT CNetInputPin::CheckMediaType(const CMediaType& type) {
    CAutoLock lock(m_filter.FilterLock());
    if (m_owner.IsVideo()) return E_FAIL;
    const bool audio = type.majortype == MEDIATYPE_Audio &&
                       (type.subtype == MEDIASUBTYPE_PCM || type.subtype == MEDIASUBTYPE_CamMpegAudio);
    return audio ? S_OK : E_FAIL;
}

STDMETHODIMP CNetInputPin::EndOfStream() {
    CAutoLock lock(m_filter.FilterLock());
    return CRenderedInputPin::EndOfStream();
}

// A flush keeps what is queued: those words were spoken already.
STDMETHODIMP CNetInputPin::BeginFlush() {
    CAutoLock lock(m_filter.FilterLock());
    return CRenderedInputPin::BeginFlush();
}

STDMETHODIMP CNetInputPin::EndFlush() {
    CAutoLock lock(m_filter.FilterLock());
    return CRenderedInputPin::EndFlush();
}

HRESULT CNetInputPin::OnSample(IMediaSample& sample) {
    m_owner.Queue(SampleData(sample));
    return S_OK;
}

CFilterNetSender::CFilterNetSender() : CBaseFilter(CLSID_FilterNetSender) {}

void CFilterNetSender::Queue(ByteSpan bytes) {
    // The queue refuses an empty or over-long frame.
    if (bytes.empty() || bytes.size() >= kFrameCapacity) return;
    CAutoLock lock(FilterLock());
    if (m_queue.Push(FrameSlot{.payload = Bytes(bytes.begin(), bytes.end())})) m_queued.Raise();
}

std::optional<FrameSlot> CFilterNetSender::PopFrame() {
    CAutoLock lock(FilterLock());
    return m_queue.Pop();
}

size_t CFilterNetSender::QueuedFrames() {
    CAutoLock lock(FilterLock());
    return m_queue.GetCount();
}
