// An input of the MP4 encoder: each sample's buffer holds a whole frame record.
#pragma once

#include "platform/dshow/input_pin.h"

class CFilterMP4Encoder;

enum Mp4PinRole : int32_t { MP4_PIN_NONE = 0, MP4_PIN_VIDEO = 1, MP4_PIN_AUDIO = 2 };

class CMP4InputPin final : public CBaseInputPin {
public:
    CMP4InputPin(CFilterMP4Encoder& encoder, const wchar_t* name);

    // Set by whoever builds the graph, before it runs; a pin without a role writes nothing.
    std::atomic<int32_t> m_nRole = MP4_PIN_NONE;

    HRESULT CheckMediaType(const CMediaType& type) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

private:
    HRESULT OnSample(IMediaSample& sample) override;

    CFilterMP4Encoder& m_encoder;
};
