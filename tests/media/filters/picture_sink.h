// A renderer for the tests: it keeps a copy of every YV12 or 32-bit RGB picture. With a stride given, its
// allocator announces that stride on the first sample, as a renderer with its own surfaces does.
#pragma once

#include <atomic>
#include <vector>

#include "core/bytes.h"
#include "platform/dshow/input_pin.h"

class CPictureSink final : public CBaseFilter {
public:
    explicit CPictureSink(int announcedStride = 0)
        : CBaseFilter(GUID_NULL), m_announcedStride(announcedStride) {}

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

    size_t Count() const { return m_count; }
    std::vector<Bytes> Pictures() {
        CAutoLock lock(m_csPictures);
        return m_pictures;
    }
    // -1 for a picture without a time.
    std::vector<REFERENCE_TIME> StartTimes() {
        CAutoLock lock(m_csPictures);
        return m_starts;
    }

private:
    class InputPin final : public CRenderedInputPin {
    public:
        explicit InputPin(CPictureSink& owner) : CRenderedInputPin(owner, L"In"), m_owner(owner) {}
        HRESULT CheckMediaType(const CMediaType& type) override {
            const bool picture = type.subtype == MEDIASUBTYPE_YV12 || type.subtype == MEDIASUBTYPE_ARGB32;
            return type.majortype == MEDIATYPE_Video && picture ? S_OK : E_FAIL;
        }
        STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;

    private:
        HRESULT OnSample(IMediaSample& sample) override;
        CPictureSink& m_owner;
    };

    const int m_announcedStride;
    InputPin m_pin{*this};
    CCritSec m_csPictures;
    std::vector<Bytes> m_pictures;
    std::vector<REFERENCE_TIME> m_starts;
    std::atomic<size_t> m_count = 0;
};
