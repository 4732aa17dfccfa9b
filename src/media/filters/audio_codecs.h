// FFmpeg's part of the audio codec filters.
#pragma once

#include "core/audio_headers.h"
#include "platform/ffmpeg.h"

// Packed 16-bit samples.
struct PcmFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;

    size_t BlockSize() const { return channels * sizeof(int16_t); }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

class AudioDecoder {
public:
    // When the codec cannot be opened for this stream, nothing decodes.
    AudioDecoder(AudioCodecType codec, const AudioFormatInfo& stream);

    // All the sound in one frame of the camera, converted to the output's format if it has another.
    // Empty when nothing decodes; the next frame is not affected.
    Bytes Decode(ByteSpan frame, const PcmFormat& output);

private:
    struct Conversion {
        int sampleFormat = AV_SAMPLE_FMT_NONE;
        PcmFormat from;
        PcmFormat to;

        friend bool operator==(const Conversion&, const Conversion&) = default;
    };

    bool PrepareResampler(const Conversion& conversion);
    void AppendDecoded(Bytes& pcm, const PcmFormat& output);

    CodecContextPtr m_context;
    AvFramePtr m_decoded;  // only when the context is open
    size_t m_headerSize = 0;
    ResamplerPtr m_resampler;
    Conversion m_conversion;  // what the resampler was made for
};

// Turns mono 16-bit PCM into frames of A-law or µ-law.
class G711Encoder {
public:
    static constexpr size_t kFrameSamples = 512;

    G711Encoder(AudioCodecType codec, uint32_t sampleRate);

    // Whole frames only: what does not fill one waits for the next call. Null when the codec fails.
    std::optional<Bytes> Encode(ByteSpan pcm);

    void DropWaiting() { m_waiting.clear(); }

private:
    bool AppendEncoded(Bytes& codes, ByteSpan pcmFrame);

    CodecContextPtr m_context;
    AvFramePtr m_frame;  // only when the context is open
    Bytes m_waiting;
};
