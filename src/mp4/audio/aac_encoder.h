// libavcodec's AAC-LC encoder, handing out ADTS frames whose header says MPEG-2.
#pragma once

#include <memory>

#include "core/bytes.h"
#include "platform/ffmpeg.h"

class AacEncoderState {
public:
    // Null when the encoder is missing or refuses the rate or the channels.
    static std::unique_ptr<AacEncoderState> Open(int sampleRate, int channels);

    // Interleaved samples of all channels in one frame.
    size_t InputSamples() const { return static_cast<size_t>(m_context->frame_size) * Channels(); }
    size_t MaxOutputBytes() const;
    int SamplesPerFrame() const { return m_context->frame_size; }

    // Encodes one whole frame and appends the frames that the encoder hands back (it holds the first
    // ones) to `out`; `firstSample` then tells where the first of them begins, in samples of one
    // channel counted from the first sample given. False when the encoder refuses the frame.
    bool Encode(std::span<const int16_t> samples, Bytes& out, int64_t& firstSample);

private:
    AacEncoderState() = default;
    size_t Channels() const { return static_cast<size_t>(m_context->ch_layout.nb_channels); }
    void AppendAdts(Bytes& out) const;

    CodecContextPtr m_context;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    int64_t m_nextPts = 0;
};
