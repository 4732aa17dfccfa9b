/*
 * Sets up FFmpeg's MP2 encoder and turns PCM into Layer II frames. Both entry points share
 * EncodeBlocks, which fills one frame of 16-bit samples per block, encodes it and hands the result
 * to the sink before the next block is touched. It stops at the first failure, so the sink may
 * already have taken earlier frames when -1 comes back.
 */
#include "mp4/writer/layer2_encoder.h"

#include <array>

#include "platform/diagnostics.h"

Mp2Encoder::Mp2Encoder() {
    CodecContextPtr context = NewCodecContext(avcodec_find_encoder(AV_CODEC_ID_MP2));
    if (!context) return;
    context->sample_rate = kLayerIIRate;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->bit_rate = 64000;
    av_channel_layout_default(&context->ch_layout, 1);
    m_frame.Reset(av_frame_alloc());
    m_packet.Reset(av_packet_alloc());
    if (!m_frame || !m_packet || avcodec_open2(context.Get(), nullptr, nullptr) < 0) return;
    m_frame->nb_samples = static_cast<int>(kLayerIIFrameSamples);
    m_frame->format = AV_SAMPLE_FMT_S16;
    m_frame->sample_rate = kLayerIIRate;
    if (av_channel_layout_copy(&m_frame->ch_layout, &context->ch_layout) < 0) return;
    if (av_frame_get_buffer(m_frame.Get(), 0) < 0) return;
    // Stored last: Ready looks only at m_context, so every early return above leaves the encoder
    // not ready.
    m_context = std::move(context);
}

Bytes Mp2Encoder::Encode(std::span<const int16_t> samples) {
    // One frame covers 1152 / 16,000 s = 72 ms, which at 64,000 bit/s is 576 bytes.
    if (!Ready() || samples.size() != kLayerIIFrameSamples) return {};
    // The encoder may still hold a reference to the last frame's buffer; FFmpeg then gives this
    // frame a fresh one before it is overwritten.
    if (av_frame_make_writable(m_frame.Get()) < 0) return {};
    std::copy(samples.begin(), samples.end(), reinterpret_cast<int16_t*>(m_frame->data[0]));
    if (avcodec_send_frame(m_context.Get(), m_frame.Get()) < 0) return {};
    Bytes frame;
    // The encoder has no delay: each frame sent comes back at once.
    while (avcodec_receive_packet(m_context.Get(), m_packet.Get()) >= 0) {
        // Copied before the unref below, which may free the packet's data.
        Append(frame, ByteSpan(m_packet->data, static_cast<size_t>(m_packet->size)));
        av_packet_unref(m_packet.Get());
    }
    return frame;
}

namespace {

int EncodeBlocks(Mp2Encoder& encoder, ByteSpan pcm, bool eightBit, const LayerIISink& sink) {
    const size_t blockSize = eightBit ? kLayerIIFrameSamples / 2 : kLayerIIFrameSamples * 2;
    // The length is checked before anything is encoded: 600 bytes of 8-bit sound are refused as a
    // whole, not cut to 576.
    if (pcm.empty() || pcm.size() % blockSize != 0 || !encoder.Ready()) {
        Diagnostic("mp4:mp2 eocoder:input param error!\n");
        return -1;
    }
    std::array<int16_t, kLayerIIFrameSamples> samples;
    for (size_t start = 0; start < pcm.size(); start += blockSize) {
        const ByteSpan block = pcm.subspan(start, blockSize);
        for (size_t i = 0; i < kLayerIIFrameSamples; ++i) {
            // Moves the unsigned midpoint to zero: 128 becomes 0, 0 becomes -32768 and 255 becomes
            // 32512. Samples 0 and 1 both come from byte 0.
            samples[i] = eightBit ? static_cast<int16_t>(block[i / 2] * 256 - 32768)
                                  : ReadLittleEndian<int16_t>(block, 2 * i);
        }
        const Bytes frame = encoder.Encode(samples);
        if (frame.empty()) {
            Diagnostic("mp4:mp2 encode error!\n");
            return -1;
        }
        if (!sink(frame)) {
            Diagnostic("mp4:mp2 encode:write file error!\n");
            return -1;
        }
    }
    return 0;
}

}  // namespace

int mp4_encode_pcm16_mp2(Mp2Encoder& encoder, ByteSpan pcm, const LayerIISink& sink) {
    return EncodeBlocks(encoder, pcm, false, sink);
}

int mp4_encode_pcm8_mp2(Mp2Encoder& encoder, ByteSpan pcm, const LayerIISink& sink) {
    return EncodeBlocks(encoder, pcm, true, sink);
}
