// MPEG audio Layer II at 16,000 Hz mono, 64,000 bit/s: the audio that the writers make from PCM.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/bytes.h"
#include "platform/ffmpeg.h"

inline constexpr size_t kLayerIIFrameSamples = 1152;
inline constexpr uint32_t kLayerIIRate = 16000;

class Mp2Encoder {
public:
    // Check Ready: the encoder may be missing from the FFmpeg build.
    Mp2Encoder();
    bool Ready() const { return static_cast<bool>(m_context); }

    // One frame from exactly kLayerIIFrameSamples samples; empty on failure.
    Bytes Encode(std::span<const int16_t> samples);

private:
    CodecContextPtr m_context;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
};

// Blocks of unsigned 8-bit samples, 576 bytes each (each sample is used twice), and of 16-bit
// samples, 2,304 bytes each, become one frame each, handed to `sink`. Results: 0, or -1 with the
// diagnostic printed, when the length is no multiple of a block, the encoder fails or the sink does.
using LayerIISink = std::function<bool(ByteSpan frame)>;
int mp4_encode_pcm16_mp2(Mp2Encoder& encoder, ByteSpan pcm, const LayerIISink& sink);
int mp4_encode_pcm8_mp2(Mp2Encoder& encoder, ByteSpan pcm, const LayerIISink& sink);
