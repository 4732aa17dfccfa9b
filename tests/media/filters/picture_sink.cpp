#include "media/filters/picture_sink.h"

namespace {

class CAnnouncingAllocator final : public CUnknown<IMemAllocator> {
public:
    CAnnouncingAllocator(ComPtr<IMemAllocator> inner, CMediaType announced)
        : m_inner(std::move(inner)), m_announced(std::move(announced)) {}

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* wanted, ALLOCATOR_PROPERTIES* granted) override {
        return m_inner->SetProperties(wanted, granted);
    }
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* properties) override {
        return m_inner->GetProperties(properties);
    }
    STDMETHODIMP Commit() override { return m_inner->Commit(); }
    STDMETHODIMP Decommit() override { return m_inner->Decommit(); }
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                           DWORD flags) override {
        const HRESULT result = m_inner->GetBuffer(sample, start, stop, flags);
        if (SUCCEEDED(result) && !m_done.exchange(true)) (*sample)->SetMediaType(&m_announced);
        return result;
    }
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override { return m_inner->ReleaseBuffer(sample); }

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<IMemAllocator>(this, iid); }

    ComPtr<IMemAllocator> m_inner;
    CMediaType m_announced;
    std::atomic<bool> m_done = false;
};

}  // namespace

STDMETHODIMP CPictureSink::InputPin::GetAllocator(IMemAllocator** allocator) try {
    if (!m_owner.m_announcedStride) return CRenderedInputPin::GetAllocator(allocator);
    ComPtr<IMemAllocator> inner;
    if (const HRESULT result = inner.Create(CLSID_MemoryAllocator); FAILED(result)) return result;
    CMediaType announced = CurrentMediaType();
    VIDEOINFOHEADER* info = VideoInfoOf(announced);
    if (!info) return VFW_E_NOT_CONNECTED;
    info->bmiHeader.biWidth = m_owner.m_announcedStride;
    return MakeCom<CAnnouncingAllocator>(std::move(inner), std::move(announced)).CopyTo(allocator);
} catch (...) {
    return E_OUTOFMEMORY;
}

HRESULT CPictureSink::InputPin::OnSample(IMediaSample& sample) {
    const ByteSpan data = SampleData(sample);
    CAutoLock lock(m_owner.m_csPictures);
    m_owner.m_pictures.emplace_back(data.begin(), data.end());
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    m_owner.m_starts.push_back(SUCCEEDED(sample.GetTime(&start, &stop)) ? start : -1);
    ++m_owner.m_count;
    return S_OK;
}
