/*
 * Wraps the audio codecs as DirectShow transform filters: one class serves the decoders and one
 * the encoders, told apart by the rows of two constant tables. The factories at the end build a
 * filter from such a row. An input sample is converted in one go, and the result is cut into
 * pieces that fit the output pin's buffers. The decoder's offered media type and the format it
 * converts to come from the same function, so the two agree as long as the input type stays the
 * same.
 */
#include "media/filters/audio_codec_filters.h"

#include <mmreg.h>

#include "core/media_types.h"
#include "media/filters/audio_codecs.h"
#include "platform/dshow/transform_filter.h"

namespace {

constexpr AudioDecoderKind kDecoders[] = {
    {L"MP2 Decoder", AUDIO_CODEC_MPEG, CLSID_FilterMP2Decoder},
    {L"AAC Decoder", AUDIO_CODEC_AAC, CLSID_FilterAACDecoder},
    {L"g711a Decoder", AUDIO_CODEC_G711A, CLSID_FilterG711aDecoder},
    {L"g711u Decoder", AUDIO_CODEC_G711U, CLSID_FilterG711uDecoder},
    {L"g726 Decoder", AUDIO_CODEC_G726, CLSID_FilterG726Decoder},
    {L"adpcm Decoder", AUDIO_CODEC_IMA_ADPCM, CLSID_FilterAdpcmDecoder},
};

constexpr AudioEncoderKind kEncoders[] = {
    {L"g711a Encoder", AUDIO_CODEC_G711A, CLSID_FilterG711AEncoder, WAVE_FORMAT_ALAW, 8000},
    {L"g711u Encoder", AUDIO_CODEC_G711U, CLSID_FilterG711UEncoder, WAVE_FORMAT_MULAW, 16000},
};

constexpr BufferRequest kDecoderBuffers = {.count = 10, .size = 16'384};
// G.711 makes one byte of each sample, so a piece of 512 samples takes 512 bytes and fits.
constexpr BufferRequest kEncoderBuffers = {.count = 10, .size = 1024};
constexpr PcmFormat kMp2Output = {.channels = 1, .sampleRate = 16000};

void CopyTiming(IMediaSample& from, IMediaSample& to) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    // Without a time on the input, none is set on the output.
    if (SUCCEEDED(from.GetTime(&start, &stop))) to.SetTime(&start, &stop);
    to.SetDiscontinuity(from.IsDiscontinuity() == S_OK);
}

// Delivers what was made of the input in samples of at most this size, which the pin's buffers hold.
// The first has the input's time, and the others follow on from it.
HRESULT DeliverInPieces(CBaseOutputPin& pin, IMediaSample& input, ByteSpan bytes, size_t pieceSize) {
    for (size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
        const ByteSpan piece = bytes.subspan(offset, std::min(pieceSize, bytes.size() - offset));
        const auto output = pin.GetDeliveryBuffer();
        if (!output) return VFW_E_NOT_COMMITTED;
        const auto buffer = SampleBuffer(*output);
        if (buffer.size() < piece.size()) return E_FAIL;
        std::ranges::copy(piece, buffer.begin());
        output->SetActualDataLength(static_cast<long>(piece.size()));
        output->SetSyncPoint(TRUE);
        if (offset == 0) CopyTiming(input, *output);
        // S_FALSE ends the loop too: in DirectShow it means that the receiver wants no more data.
        if (const HRESULT result = pin.Deliver(*output); result != S_OK) return result;
    }
    return S_OK;
}

class CFilterAudioDecoder final : public CTransformFilter {
public:
    CFilterAudioDecoder(const AudioDecoderKind& kind, const AudioFormatInfo& stream)
        : CTransformFilter(kind.clsid),
          m_isMp2(kind.codec == AUDIO_CODEC_MPEG),
          m_decoder(kind.codec, stream) {}

private:
    HRESULT CheckInputType(const CMediaType& input) override {
        // Only MP2 checks the subtype. The other decoders take any audio type, since their codec
        // was fixed at construction.
        const bool fits =
            input.majortype == MEDIATYPE_Audio && (!m_isMp2 || input.subtype == MEDIASUBTYPE_CamMpegAudio);
        return fits ? S_OK : E_INVALIDARG;
    }

    std::optional<PcmFormat> OutputFor(const CMediaType& input) const {
        // MP2 is announced as mono at 16 kHz whatever the input type says, and the decoder
        // resamples to that.
        if (m_isMp2) return kMp2Output;
        const WAVEFORMATEX* format = WaveFormatOf(input);
        if (!format) return {};
        return PcmFormat{format->nChannels, format->nSamplesPerSec};
    }

    std::optional<CMediaType> GetMediaType(const CMediaType& input) override {
        const auto output = OutputFor(input);
        if (!output) return {};
        return CMediaType::Audio(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, output->channels, output->sampleRate, 16);
    }

    BufferRequest DecideBufferSize(const CMediaType&) override { return kDecoderBuffers; }

    HRESULT Transform(IMediaSample& input) override {
        const auto output = OutputFor(Input().CurrentMediaType());
        const Bytes pcm = output ? m_decoder.Decode(SampleData(input), *output) : Bytes();
        // This return also guards the next lines: without an output format pcm is empty, and zero
        // channels make zero-byte blocks and so empty pcm, which keeps the division from meeting a
        // zero.
        if (pcm.empty()) return E_FAIL;
        // Pieces end on a block's boundary, so that no sample is split between buffers. Six
        // channels make 12-byte blocks: 16384 / 12 = 1365 blocks, or 16380 bytes. Mono and stereo
        // fill all 16384.
        const size_t wholeBlocks = kDecoderBuffers.size / output->BlockSize() * output->BlockSize();
        return DeliverInPieces(Output(), input, pcm, wholeBlocks);
    }

    const bool m_isMp2;
    AudioDecoder m_decoder;
};

class CFilterAudioEncoder final : public CTransformFilter {
public:
    explicit CFilterAudioEncoder(const AudioEncoderKind& kind)
        : CTransformFilter(kind.clsid), m_kind(kind), m_encoder(kind.codec, kind.sampleRate) {}

private:
    HRESULT CheckInputType(const CMediaType& input) override {
        return input.majortype == MEDIATYPE_Audio && input.subtype == MEDIASUBTYPE_PCM ? S_OK : E_INVALIDARG;
    }

    // The subtype stays PCM, which is what the sender accepts.
    std::optional<CMediaType> GetMediaType(const CMediaType&) override {
        return CMediaType::Audio(MEDIASUBTYPE_PCM, m_kind.formatTag, 1, m_kind.sampleRate, 8);
    }

    BufferRequest DecideBufferSize(const CMediaType&) override { return kEncoderBuffers; }

    HRESULT Transform(IMediaSample& input) override {
        const auto codes = m_encoder.Encode(SampleData(input));
        // Empty codes are no failure: input too short for a frame waits in the encoder, nothing is
        // sent and the result is S_OK.
        return codes ? DeliverInPieces(Output(), input, *codes, G711Encoder::kFrameSamples) : E_FAIL;
    }

    // Sound left from before the flush must not open the first frame after it.
    void OnFlushed() override { m_encoder.DropWaiting(); }

    const AudioEncoderKind m_kind;
    G711Encoder m_encoder;
};

}  // namespace

// The spans view constants with static storage, so a caller may keep them.
std::span<const AudioDecoderKind> AudioDecoderKinds() { return kDecoders; }
std::span<const AudioEncoderKind> AudioEncoderKinds() { return kEncoders; }

ComPtr<IBaseFilter> CreateAudioDecoder(const AudioDecoderKind& kind, const AudioFormatInfo& stream) {
    return MakeCom<CFilterAudioDecoder>(kind, stream);
}

ComPtr<IBaseFilter> CreateAudioEncoder(const AudioEncoderKind& kind) {
    return MakeCom<CFilterAudioEncoder>(kind);
}
