#pragma once

#include <atomic>
#include <optional>

#include "core/audio_headers.h"
#include "platform/dshow/media_type.h"
#include "platform/dshow/output_pin.h"
#include "platform/sync.h"

// The output pin of a receiver filter: the stream's format, as the graph writes it before it
// connects the pin (and an audio record pump before every sample).
class CReceiverPin : public CBaseOutputPin {
public:
    std::atomic<int32_t> m_nWidth = 0;
    std::atomic<int32_t> m_nHeight = 0;
    std::atomic<int16_t> m_nChannels = 1;
    std::atomic<int32_t> m_nSampleRate = 8000;
    std::atomic<int16_t> m_nBitsPerSample = 8;

    // Only the channels, rate and bits: the filter's owner sets the codec itself.
    void SetAudioFormat(const AudioFormatInfo& format);

protected:
    using CBaseOutputPin::CBaseOutputPin;

    // The picture's size with the filter's own codec, at 24 bits a pixel whatever the codec.
    CMediaType VideoType(DWORD fourcc) const;
    // The stream's channels and rate; its bits too unless the filter's output has bits of its own.
    CMediaType AudioType(REFGUID subtype, WORD formatTag, std::optional<WORD> bits = std::nullopt) const;
};

// The one sample that a pump holds between asking for a buffer and delivering into it. A filter
// holds Lock() for a whole delivery, so the lock may guard the filter's clock as well.
class HeldSample {
public:
    ~HeldSample();

    // Lets go of the sample held before and waits for a fresh one; gives its size, 0 when the graph
    // gives none.
    size_t Refill(CBaseOutputPin& pin);
    // The held sample, the caller's from now on; empty when none is held. The caller holds Lock().
    ComPtr<IMediaSample> Take() { return std::move(m_sample); }
    CCritSec& Lock() { return m_csDelivery; }

private:
    CCritSec m_csDelivery;
    ComPtr<IMediaSample> m_sample;
};
