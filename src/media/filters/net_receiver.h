// The source filter at the head of the preview graphs. It has no thread of its own: a pump thread
// of the stream client takes a buffer, hands over one frame, and the sample goes downstream on
// that thread. The pump keeps a reference to the filter for as long as it may call in, because a
// rebuild of the graph lets the graph's own reference go at any time.
#pragma once

#include <atomic>

#include "core/bytes.h"
#include "media/filters/receiver_clock.h"
#include "media/filters/receiver_pin.h"

class CFilterNetReceiver;

// A one-byte sample carries no frame; it only moves the receiver's clock.
inline constexpr uint8_t kFillerFrame[1] = {0};

// Results of a delivery besides the downstream pin's own.
inline constexpr HRESULT RECEIVER_NO_BUFFER = S_FALSE;                     // no GetFrameBuffer before it
inline constexpr HRESULT RECEIVER_FRAME_TOO_LONG = VFW_E_BUFFER_OVERFLOW;  // nothing was sent

enum ReceiverAudioKind : int32_t {
    RECEIVER_AUDIO_PCM = 0,
    RECEIVER_AUDIO_MPEG = 1,   // MEDIASUBTYPE_CamMpegAudio
    RECEIVER_AUDIO_OTHER = 2,  // MEDIASUBTYPE_CamAudio
};

class CNetOutPin final : public CReceiverPin {
public:
    explicit CNetOutPin(CFilterNetReceiver& owner);

    HRESULT CheckMediaType(const CMediaType& type) override;
    std::optional<CMediaType> GetMediaType() override;

private:
    BufferRequest DecideBufferSize() override;
    CFilterNetReceiver& m_owner;
};

class CFilterNetReceiver final : public CBaseFilter {
public:
    CFilterNetReceiver();

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }
    CNetOutPin& Pin() { return m_pin; }

    // A paused live source has nothing to show: VFW_S_CANT_CUE.
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;

    // The pump's calls, in this order. GetFrameBuffer waits for a free buffer, which paces the pump
    // with the decoder, and gives its size: 0 when the graph gives none. A deliver call copies the
    // frame into that buffer and sends it: stamped on stream time in smooth mode, otherwise not
    // (DeliverStreamFrame), or on the playback clock (DeliverPlaybackFrame, video only). A
    // decode-only frame travels behind kDecodeOnlyPrefix.
    size_t GetFrameBuffer();
    HRESULT DeliverStreamFrame(ByteSpan frame, int timeMs);
    HRESULT DeliverPlaybackFrame(ByteSpan frame, int timeMs, bool decodeOnly = false);

    // E_FAIL for a negative time.
    HRESULT SetBaseTime(int64_t timeMs);
    void ResetTimestamps();
    void SetRate(float rate);

    void SetVideoFlag(bool video) { m_bVideo = video; }
    void SetFluencyMode(FluencyMode mode) { m_nFluencyMode = mode; }
    void SetVideoCodec(VideoCodecType codec) { m_nVideoCodec = codec; }
    void SetAudioKind(ReceiverAudioKind kind) { m_nAudioKind = kind; }
    void SetDeviceSpeed(bool device) { m_bDeviceSpeed = device; }
    // Gets WM_PLAYER_FRAME_RATE.
    void SetControlWindow(HWND window) { m_hControlWnd = window; }

    bool IsVideo() const { return m_bVideo; }
    VideoCodecType VideoCodec() const { return m_nVideoCodec; }
    ReceiverAudioKind AudioKind() const { return m_nAudioKind; }

private:
    enum class Stamping { Stream, Playback };
    HRESULT Deliver(ByteSpan frame, int timeMs, bool decodeOnly, Stamping stamping);
    void StampStreamTime(IMediaSample& sample, int timeMs, bool filler);
    void StampPlaybackTime(IMediaSample& sample, int timeMs, bool filler);

    CCritSec m_csTiming;  // guards m_clock; taken after m_held's lock
    CNetOutPin m_pin{*this};
    std::atomic<bool> m_bVideo = true;
    std::atomic<VideoCodecType> m_nVideoCodec = VIDEO_CODEC_H264;
    std::atomic<ReceiverAudioKind> m_nAudioKind = RECEIVER_AUDIO_PCM;
    std::atomic<FluencyMode> m_nFluencyMode = FLUENCY_REALTIME;
    std::atomic<bool> m_bDeviceSpeed = false;
    std::atomic<HWND> m_hControlWnd = nullptr;
    HeldSample m_held;
    ReceiverClock m_clock;
};
