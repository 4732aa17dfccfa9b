#include "media/filters/buf_receiver.h"

#include <mmreg.h>

#include "core/frame.h"
#include "core/media_types.h"
#include "platform/dshow/input_pin.h"

namespace {

// Room for a whole frame record with its texts, which the encoder reads.
constexpr long kRecordBufferSize = 5'263'904;
constexpr BufferRequest kBuffers = {.count = 4, .size = kRecordBufferSize};
constexpr REFERENCE_TIME kSampleTime = 400'000;  // 40 ms

}  // namespace

CBufOutPin::CBufOutPin(CFilterBufReceiver& owner) : CReceiverPin(owner, L"Out"), m_owner(owner) {}

HRESULT CBufOutPin::CheckMediaType(const CMediaType& type) {
    if (m_owner.IsVideo()) {
        return type.majortype == MEDIATYPE_Video &&
                       (type.subtype == kSubtypeH264 || type.subtype == kSubtypeMjpg)
                   ? S_OK
                   : E_FAIL;
    }
    return type.majortype == MEDIATYPE_Audio ? S_OK : E_FAIL;
}

// The encoder takes H.264's type for H.265 too: it learns the codec from its own settings.
std::optional<CMediaType> CBufOutPin::GetMediaType() {
    if (m_owner.IsVideo()) {
        const VideoCodecType codec = m_owner.VideoCodec();
        const bool nalUnits = codec == VIDEO_CODEC_H264 || codec == VIDEO_CODEC_H265;
        return VideoType(nalUnits ? MAKEFOURCC('H', '2', '6', '4') : MAKEFOURCC('M', 'J', 'P', 'G'));
    }
    switch (m_owner.AudioCodec()) {
    case AUDIO_CODEC_PCM: return AudioType(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM);
    case AUDIO_CODEC_MPEG: return AudioType(MEDIASUBTYPE_CamMpegAudio, WAVE_FORMAT_MPEG);
    default: return AudioType(MEDIASUBTYPE_CamAudio, WAVE_FORMAT_MPEG);
    }
}

BufferRequest CBufOutPin::DecideBufferSize() { return kBuffers; }

CFilterBufReceiver::CFilterBufReceiver() : CBaseFilter(CLSID_FilterReceiver) {}

size_t CFilterBufReceiver::GetFrameBuffer() { return m_held.Refill(m_pin); }

HRESULT CFilterBufReceiver::DeliverRecord(const FrameSlot& frame) {
    CAutoLock lock(m_held.Lock());
    ComPtr<IMediaSample> sample = m_held.Take();
    if (!sample) return S_FALSE;
    if (!WriteFrameRecord(SampleBuffer(*sample), frame)) return VFW_E_BUFFER_OVERFLOW;
    sample->SetActualDataLength(static_cast<long>(sizeof(FrameRecord)));
    sample->SetSyncPoint(TRUE);
    // Every sample, video or audio, moves the clock on by one picture's time.
    REFERENCE_TIME start = m_runningTime;
    REFERENCE_TIME stop = start + kSampleTime;
    m_runningTime = stop;
    sample->SetTime(&start, &stop);
    return m_pin.Deliver(*sample);
}
