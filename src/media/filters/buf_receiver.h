// The source filter at the head of the record graph. A record pump hands it whole frame records,
// which it stamps on a fixed 40 ms clock for the MP4 encoder.
#pragma once

#include <atomic>

#include "core/audio_headers.h"
#include "core/frame.h"
#include "media/filters/receiver_pin.h"

class CFilterBufReceiver;

class CBufOutPin final : public CReceiverPin {
public:
    explicit CBufOutPin(CFilterBufReceiver& owner);

    HRESULT CheckMediaType(const CMediaType& type) override;
    std::optional<CMediaType> GetMediaType() override;

private:
    BufferRequest DecideBufferSize() override;
    CFilterBufReceiver& m_owner;
};

class CFilterBufReceiver final : public CBaseFilter {
public:
    CFilterBufReceiver();

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }
    CBufOutPin& Pin() { return m_pin; }

    // The pump's calls, in this order: GetFrameBuffer gives the size of a fresh buffer (0 when the
    // graph gives none), DeliverRecord lays the frame out in it as a whole FrameRecord, which the
    // encoder reads, and sends it. S_FALSE without a buffer, VFW_E_BUFFER_OVERFLOW when the record
    // does not fit; neither sends anything.
    size_t GetFrameBuffer();
    HRESULT DeliverRecord(const FrameSlot& frame);

    void SetVideoFlag(bool video) { m_bVideo = video; }
    void SetVideoCodec(VideoCodecType codec) { m_nVideoCodec = codec; }
    void SetAudioCodec(AudioCodecType codec) { m_nAudioCodec = codec; }
    bool IsVideo() const { return m_bVideo; }
    VideoCodecType VideoCodec() const { return m_nVideoCodec; }
    AudioCodecType AudioCodec() const { return m_nAudioCodec; }

private:
    CBufOutPin m_pin{*this};
    std::atomic<bool> m_bVideo = true;
    std::atomic<VideoCodecType> m_nVideoCodec = VIDEO_CODEC_H264;
    std::atomic<AudioCodecType> m_nAudioCodec = AUDIO_CODEC_MPEG;
    HeldSample m_held;
    REFERENCE_TIME m_runningTime = 0;  // guarded by m_held's lock
};
