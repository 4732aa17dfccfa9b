// The camera's audio as a recording keeps it: AAC frames as they come, Layer II re-encoded at
// 16,000 Hz mono, and G.711, G.726, IMA ADPCM and PCM transcoded to AAC. Each frame leaves with
// its time on the recording's line.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/audio_headers.h"
#include "mp4/audio/g7_to_aac.h"
#include "mp4/audio_decoders.h"
#include "mp4/sample_clock.h"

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
    // for the frames to come, AUDIO_REFUSED when the chunk gave nothing or its sound waits in the
    // transcoder for the next chunk.
    int Put(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);

    // The samples at the front of the transcoded AAC that are the encoder's delay, not sound: the
    // file must not present them. Known once the first frames came; 0 on the other paths.
    uint32_t PrimingSamples() const { return m_priming; }

private:
    enum class Path { Aac, LayerII, Transcoded };

    int PutAac(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutLayerII(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutTranscoded(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    bool InitTranscoder();
    // Hands the transcoder the chunk and writes every frame that it has ready.
    int WriteFrames(ByteSpan chunk, const AudioFrameSink& sink);

    AudioFormatInfo m_format;
    Path m_path;

    std::unique_ptr<LayerIIToPcm> m_layerII;
    Bytes m_layerIIPcm;  // less than one block, waiting for the next frame

    std::unique_ptr<G7ToAac> m_transcoder;
    std::unique_ptr<ImaAdpcmToPcm> m_adpcm;
    Bytes m_pcm;
    std::array<uint8_t, 4000> m_aac{};
    // Each frame goes out as soon as the encoder hands it over, at the time of the sample it
    // begins with, which the count of samples from the chunks' times gives.
    uint32_t m_bitsPerSample = 16;  // of the transcoder's input, all channels
    uint64_t m_inputBits = 0;       // given to the transcoder so far
    SampleClock m_clock;
    uint32_t m_priming = 0;
    bool m_primingKnown = false;
};
