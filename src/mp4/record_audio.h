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
    // for the frames to come, AUDIO_REFUSED when the chunk gave nothing or its frames wait for
    // the next chunk. `videoBaseMs` is the time of the recording's first picture.
    int Put(ByteSpan chunk, int64_t timeMs, int64_t videoBaseMs, const AudioFrameSink& sink);

private:
    enum class Path { Aac, LayerII, Transcoded };

    int PutAac(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutLayerII(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink);
    int PutTranscoded(ByteSpan chunk, int64_t timeMs, int64_t videoBaseMs, const AudioFrameSink& sink);
    bool InitTranscoder();
    // Every frame that the transcoder has ready, into m_batch; their number.
    size_t TakeFrames(ByteSpan chunk);
    int WritePending(int64_t timeMs, const AudioFrameSink& sink);

    AudioFormatInfo m_format;
    Path m_path;

    std::unique_ptr<LayerIIToPcm> m_layerII;
    Bytes m_layerIIPcm;  // less than one block, waiting for the next frame

    std::unique_ptr<G7ToAac> m_transcoder;
    std::unique_ptr<ImaAdpcmToPcm> m_adpcm;
    Bytes m_pcm;
    std::array<uint8_t, 4000> m_aac{};
    // The frames that one chunk gave wait for the next chunk that gives frames: only then is the
    // time known over which they are spread evenly. The whole track is moved back by the delay
    // of its first frames, so that it begins with the pictures: the encoder's priming would
    // otherwise make the video wait in front of an empty edit.
    Bytes m_batch;    // the frames of the chunk at hand
    Bytes m_pending;  // the frames that wait, back to back
    size_t m_pendingFrames = 0;
    std::optional<int64_t> m_lastChunkMs;  // from the first frames on, the last chunk's time
    int64_t m_offsetMs = 0;                // the first frames' chunk time minus the first picture's
};
