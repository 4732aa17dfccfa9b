/*
 * Carries one frame at a time from a pump thread into the graph. GetFrameBuffer parks an empty
 * sample in m_held, and the next deliver call takes it out, fills it, stamps it and sends it, so
 * each delivery needs a GetFrameBuffer of its own. The pin derives its media type from the
 * filter's current flag, codec and audio kind, which therefore have to be set before it connects.
 * A delivery holds m_held's lock throughout and takes m_csTiming inside it, only while it uses the
 * clock.
 */
#include "media/filters/net_receiver.h"

#include <mmreg.h>

#include "core/frame.h"
#include "core/media_types.h"
#include "platform/dshow/input_pin.h"
#include "vkcamera/messages.h"

namespace {

// Any frame that a pump can hold fits the one video buffer. With one buffer the pump waits for the
// decoder, so frames queue in the stream client rather than in the graph.
constexpr BufferRequest kVideoBuffers = {.count = 1, .size = static_cast<long>(kFrameCapacity)};
constexpr BufferRequest kAudioBuffers = {.count = 10, .size = 16'384};

// The audio decoders copy the format into their 16-bit output, whatever the camera's data holds.
constexpr WORD kPcmBits = 16;

// Any codec besides H.264 and H.265 is announced as MJPG. H.265 goes out under the code HEVC, so a
// downstream filter has to match that one.
DWORD FourccOf(VideoCodecType codec) {
    switch (codec) {
    case VIDEO_CODEC_H264: return MAKEFOURCC('H', '2', '6', '4');
    case VIDEO_CODEC_H265: return MAKEFOURCC('H', 'E', 'V', 'C');
    default: return MAKEFOURCC('M', 'J', 'P', 'G');
    }
}

// SetTime wants pointers to times it may write to, hence the local copies.
void SetTimes(IMediaSample& sample, SampleTimes times) {
    REFERENCE_TIME start = times.start;
    REFERENCE_TIME stop = times.stop;
    sample.SetTime(&start, &stop);
}

}  // namespace

CNetOutPin::CNetOutPin(CFilterNetReceiver& owner) : CReceiverPin(owner, L"Out"), m_owner(owner) {}

HRESULT CNetOutPin::CheckMediaType(const CMediaType& type) {
    if (m_owner.IsVideo()) {
        const bool video =
            type.majortype == MEDIATYPE_Video &&
            (type.subtype == kSubtypeMjpg || type.subtype == kSubtypeH264 || type.subtype == kSubtypeHevc);
        return video ? S_OK : E_FAIL;
    }
    const bool audio = type.majortype == MEDIATYPE_Audio &&
                       (type.subtype == MEDIASUBTYPE_PCM || type.subtype == MEDIASUBTYPE_CamMpegAudio ||
                        type.subtype == MEDIASUBTYPE_CamAudio);
    return audio ? S_OK : E_FAIL;
}

// Reads the codec and the format at the moment of the call; a later change shows only when the
// type is asked for again. An audio kind outside the enum offers no type.
std::optional<CMediaType> CNetOutPin::GetMediaType() {
    if (m_owner.IsVideo()) {
        return VideoType(FourccOf(m_owner.VideoCodec()));
    }
    switch (m_owner.AudioKind()) {
    case RECEIVER_AUDIO_PCM: return AudioType(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, kPcmBits);
    case RECEIVER_AUDIO_MPEG: return AudioType(MEDIASUBTYPE_CamMpegAudio, WAVE_FORMAT_MPEG);
    case RECEIVER_AUDIO_OTHER: return AudioType(MEDIASUBTYPE_CamAudio, WAVE_FORMAT_MPEG);
    }
    return {};
}

BufferRequest CNetOutPin::DecideBufferSize() { return m_owner.IsVideo() ? kVideoBuffers : kAudioBuffers; }

CFilterNetReceiver::CFilterNetReceiver() : CBaseFilter(CLSID_FilterReceiver) {}

// VFW_S_CANT_CUE is a success code that tells the graph not to wait for a first sample while
// paused.
STDMETHODIMP CFilterNetReceiver::GetState(DWORD timeoutMs, FILTER_STATE* state) {
    const HRESULT result = CBaseFilter::GetState(timeoutMs, state);
    if (FAILED(result) || *state != State_Paused) return result;
    // The first sample after the pause starts stream time again.
    if (m_nFluencyMode == FLUENCY_SMOOTH) {
        CAutoLock lock(m_csTiming);
        m_clock.RequestRebase();
    }
    return VFW_S_CANT_CUE;
}

size_t CFilterNetReceiver::GetFrameBuffer() { return m_held.Refill(m_pin); }

HRESULT CFilterNetReceiver::DeliverStreamFrame(ByteSpan frame, int timeMs) {
    return Deliver(frame, timeMs, false, Stamping::Stream);
}

HRESULT CFilterNetReceiver::DeliverPlaybackFrame(ByteSpan frame, int timeMs, bool decodeOnly) {
    return Deliver(frame, timeMs, decodeOnly, Stamping::Playback);
}

// Taking the sample empties m_held, so a frame that is too long uses up the buffer as well, and
// the next delivery again needs GetFrameBuffer first. The lock stays held until the downstream pin
// returns, so a refill from another thread waits for that.
HRESULT CFilterNetReceiver::Deliver(ByteSpan frame, int timeMs, bool decodeOnly, Stamping stamping) {
    CAutoLock lock(m_held.Lock());
    ComPtr<IMediaSample> sample = m_held.Take();
    if (!sample) return RECEIVER_NO_BUFFER;
    const ByteSpan prefix = decodeOnly ? ByteSpan(kDecodeOnlyPrefix) : ByteSpan();
    const std::span<uint8_t> buffer = SampleBuffer(*sample);
    if (buffer.size() < prefix.size() + frame.size()) return RECEIVER_FRAME_TOO_LONG;
    // The inner copy returns the position just past the prefix, which is where the frame begins;
    // without a prefix that is the start of the buffer.
    std::ranges::copy(frame, std::ranges::copy(prefix, buffer.begin()).out);

    const size_t length = prefix.size() + frame.size();
    const bool filler = length == 1;
    sample->SetActualDataLength(static_cast<long>(length));
    sample->SetSyncPoint(TRUE);
    if (stamping == Stamping::Stream) {
        StampStreamTime(*sample, timeMs, filler);
    } else {
        StampPlaybackTime(*sample, timeMs, filler);
    }
    return m_pin.Deliver(*sample);
}

void CFilterNetReceiver::StampStreamTime(IMediaSample& sample, int timeMs, bool filler) {
    // Outside smooth mode each sample is shown as it arrives.
    if (m_nFluencyMode != FLUENCY_SMOOTH) {
        // Null times leave the sample without a time stamp, so the renderer does not hold it back
        // for a clock.
        sample.SetTime(nullptr, nullptr);
        return;
    }
    ReceiverClock::StreamStamp stamp;
    {
        // The lock covers the clock alone; the window message below is posted after it is
        // released.
        CAutoLock lock(m_csTiming);
        stamp = m_clock.StreamTime(timeMs, m_bVideo, filler);
    }
    SetTimes(sample, stamp.times);
    // The message carries the seconds that 1,000 samples took, not a rate: at 25 frames a second
    // it carries 40.
    if (stamp.reportSeconds)
        PostToWindow(m_hControlWnd, WM_PLAYER_FRAME_RATE, static_cast<intptr_t>(*stamp.reportSeconds));
}

void CFilterNetReceiver::StampPlaybackTime(IMediaSample& sample, int timeMs, bool filler) {
    // Audio and fillers go out unstamped and leave the playback clock as it is, so the step of the
    // next real frame covers the whole time since the last one.
    if (!m_bVideo || filler) {
        sample.SetTime(nullptr, nullptr);
        return;
    }
    CAutoLock lock(m_csTiming);
    SetTimes(sample, m_clock.PlaybackTime(timeMs));
}

HRESULT CFilterNetReceiver::SetBaseTime(int64_t timeMs) {
    CAutoLock lock(m_csTiming);
    return m_clock.SetBaseTime(timeMs) ? S_OK : E_FAIL;
}

void CFilterNetReceiver::ResetTimestamps() {
    CAutoLock lock(m_csTiming);
    m_clock.ResetPlayback();
}

// The device-speed flag is read here only, so SetDeviceSpeed has to come before SetRate to count.
void CFilterNetReceiver::SetRate(float rate) {
    CAutoLock lock(m_csTiming);
    m_clock.SetRate(rate, m_bDeviceSpeed);
}
