// Camera audio that an MP4 file cannot carry as it is (G.711, G.726, 16-bit PCM) to AAC-LC frames
// in ADTS form. Input is cut into 160-byte chunks, each chunk expanded to PCM, the PCM gathered into
// frames of the encoder's size.
#pragma once

#include <memory>

#include "mp4/audio/aac_encoder.h"
#include "mp4/audio/pcm_decoders.h"

enum TranscodeResult : int32_t {
    TRANSCODE_OK = 0,
    TRANSCODE_INPUT_DROPPED = -1,  // larger than the accumulator takes at once
    TRANSCODE_CHUNK_DROPPED = -2,  // a chunk did not decode; the others went on
    TRANSCODE_FRAME_DROPPED = -3,  // the encoder refused a frame; the others went on
};

struct AacBatch {
    TranscodeResult result = TRANSCODE_OK;
    size_t bytes = 0;  // ADTS frames back to back at the front of the caller's buffer
    size_t frames = 0;
    // Where the first of them begins, in samples of one channel from the first sample given; the
    // times of the frames follow from it exactly at any rate. Negative for the encoder's priming.
    int64_t firstSample = 0;
};

class G7ToAac {
public:
    static constexpr size_t kAccumulatorSize = 0x20000;

    // Null when the codec byte names no decoder or the encoder cannot be opened.
    static std::unique_ptr<G7ToAac> Create(const G7ToAacParam& parameters);

    // Takes the bytes and hands out the frames that are ready and fit into `out`; a frame that does
    // not fit waits for the next call. The first calls give nothing: the encoder holds frames back.
    AacBatch Encode(ByteSpan in, std::span<uint8_t> out);

    int SamplesPerFrame() const { return m_encoder->SamplesPerFrame(); }
    size_t MaxOutputBytes() const { return m_encoder->MaxOutputBytes(); }

private:
    G7ToAac() = default;
    bool Init(const G7ToAacParam& parameters);
    bool CreateDecoder();
    bool OpenAacEncoder();
    void AllocBuffers();

    // Decodes the chunk in the decoder input buffer into the frame, encoding each frame it fills.
    TranscodeResult DecodeChunk();
    AacBatch HandOut(std::span<uint8_t> out);

    G7ToAacParam m_parameters{};
    std::unique_ptr<IDecodeToPcm> m_decoder;
    std::unique_ptr<AacEncoderState> m_encoder;
    std::vector<int16_t> m_frame;  // PCM of one frame
    size_t m_frameFill = 0;        // samples in it
    std::vector<int16_t> m_decoded;
    Bytes m_chunk;              // the decoder's input, as far as it is filled
    Bytes m_ready;              // encoded frames not yet handed out
    int64_t m_readySample = 0;  // where the first of them begins
    bool m_knowsFirstSample = false;
};
