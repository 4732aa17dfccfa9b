// The camera's audio as a recording keeps it: AAC frames as they come, Layer II re-encoded at
// 16,000 Hz mono, and G.711, G.726, IMA ADPCM and PCM transcoded to AAC. Each frame leaves with
// its time on the recording's line.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "core/audio_headers.h"
#include "mp4/audio/g7_to_aac.h"
#include "mp4/audio_decoders.h"

enum AudioWriteResult : int32_t {
    AUDIO_WRITTEN = 0,
    AUDIO_REFUSED = -1,      // the chunk was dropped, or is held until more arrives
    AUDIO_NO_CONVERTER = 1,  // Layer II cannot be decoded in this build
};

// Hands one frame to the file and gives the writer's result: ADTS frames for AAC, blocks of
// 1,152 16-bit samples for Layer II.
using AudioFrameSink = std::function<int(ByteSpan frame, int64_t timeMs)>;

class RecordAudio {
public:
    static constexpr size_t kMaxChunk = 2800;

    explicit RecordAudio(const AudioFormatInfo& format);

    // The writer's audio type for this format.
    int WriterAudioType() const;
    bool Ready() const;

    // A chunk that cannot be used is dropped alone: the chunks after it go on. The result is the
    // writer's when a frame failed, AUDIO_WRITTEN when frames were written or the chunk is kept
    // for the frames to come, AUDIO_REFUSED when the chunk gave nothing.
    int Put(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);

private:
    enum class Path { Aac, LayerII, Transcoded };

    int PutAac(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutLayerII(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutTranscoded(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    bool InitTranscoder();
    int64_t TimeOfSample(int64_t sample);

    AudioFormatInfo m_format;
    Path m_path;

    std::unique_ptr<LayerIIToPcm> m_layerII;
    Bytes m_layerIIPcm;  // less than one block, waiting for the next frame

    std::unique_ptr<G7ToAac> m_transcoder;
    std::unique_ptr<ImaAdpcmToPcm> m_adpcm;
    AudioCodecType m_fedCodec = AUDIO_CODEC_PCM;  // what the transcoder is given
    Bytes m_pcm;
    std::array<uint8_t, 4000> m_aac{};
    // Where each chunk began, in samples given to the transcoder, and its time: the frames take
    // their times from these, so they follow the camera's clock and stay exact at any rate.
    struct Anchor {
        int64_t sample;
        int64_t timeMs;
    };
    std::deque<Anchor> m_anchors;
    int64_t m_fedSamples = 0;
};
