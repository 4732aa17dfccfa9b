// libavcodec's decoders for the camera audio that the recorder turns into something else first.
#pragma once

#include <memory>

#include "core/bytes.h"
#include "platform/ffmpeg.h"

// MPEG audio Layer II to what the file's Layer II track holds: 16-bit mono PCM at 16,000 Hz. Other
// rates and stereo are resampled and mixed down, so the sound keeps its pitch and its length.
class LayerIIToPcm {
public:
    // Null when the decoder is missing from the FFmpeg build.
    static std::unique_ptr<LayerIIToPcm> Create();

    // Appends the PCM of one whole frame; false when the frame does not decode.
    bool Decode(ByteSpan frame, Bytes& pcm);

private:
    LayerIIToPcm() = default;
    bool Resample(const AVFrame& frame, Bytes& pcm);

    CodecContextPtr m_decoder;
    AvFramePtr m_frame;
    ResamplerPtr m_resampler;
    int m_resamplerRate = 0;  // the input that the resampler was made for
    int m_resamplerChannels = 0;
    int m_resamplerFormat = -1;
};

// IMA ADPCM in WAVE blocks to interleaved 16-bit PCM.
class ImaAdpcmToPcm {
public:
    static constexpr int kBlockAlign = 1024;

    static std::unique_ptr<ImaAdpcmToPcm> Create(int sampleRate, int channels);

    // Appends the PCM of the chunk; false when the decoder refuses it.
    bool Decode(ByteSpan chunk, Bytes& pcm);

private:
    ImaAdpcmToPcm() = default;

    CodecContextPtr m_decoder;
    AvFramePtr m_frame;
};
