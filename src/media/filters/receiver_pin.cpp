/*
 * Builds the media types from the pin's format fields and manages the one sample between refill
 * and delivery.
 */
#include "media/filters/receiver_pin.h"

#include "core/media_types.h"
#include "platform/dshow/input_pin.h"

void CReceiverPin::SetAudioFormat(const AudioFormatInfo& format) {
    m_nChannels = static_cast<int16_t>(format.channels);
    m_nSampleRate = static_cast<int32_t>(format.sampleRate);
    m_nBitsPerSample = static_cast<int16_t>(format.bits);
}

CMediaType CReceiverPin::VideoType(DWORD fourcc) const {
    const BITMAPINFOHEADER header{
        .biWidth = m_nWidth, .biHeight = m_nHeight, .biBitCount = 24, .biCompression = fourcc};
    return CMediaType::Video(SubtypeFromFourcc(fourcc), header);
}

CMediaType CReceiverPin::AudioType(REFGUID subtype, WORD formatTag, std::optional<WORD> bits) const {
    const auto channels = static_cast<WORD>(m_nChannels.load());
    const auto rate = static_cast<DWORD>(m_nSampleRate.load());
    const auto streamBits = static_cast<WORD>(m_nBitsPerSample.load());
    // PCM output passes its own 16 bits here; the other kinds keep the stream's.
    return CMediaType::Audio(subtype, formatTag, channels, rate, bits.value_or(streamBits));
}

HeldSample::~HeldSample() {
    // Waits for a delivery still in progress.
    CAutoLock lock(m_csDelivery);
    m_sample.Reset();
}

size_t HeldSample::Refill(CBaseOutputPin& pin) {
    CAutoLock lock(m_csDelivery);
    // The old sample has to go first: where the graph has a single buffer, asking for another
    // while holding it would wait for ever.
    m_sample.Reset();
    m_sample = pin.GetDeliveryBuffer();
    return m_sample ? SampleBuffer(*m_sample).size() : 0;
}
