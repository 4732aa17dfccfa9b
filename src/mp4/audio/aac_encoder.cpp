/*
 * Turns 16-bit interleaved samples into AAC frames, each behind its own ADTS header. Open sets up
 * the codec, one reusable frame and one reusable packet, and hands out an object only when all of
 * them are ready. Encode fills the frame, sends it and drains the packets that are ready, which
 * may be none. Timestamps count samples of one channel throughout.
 */
#include "mp4/audio/aac_encoder.h"

#include "core/audio_headers.h"

namespace {

#ifdef AV_PROFILE_MPEG2_AAC_LOW
// FFmpeg renamed its profile constants; whichever name the headers have is used.
constexpr int kMpeg2AacLow = AV_PROFILE_MPEG2_AAC_LOW;
#else
constexpr int kMpeg2AacLow = FF_PROFILE_MPEG2_AAC_LOW;
#endif

// 64 kbit/s a channel; below 16,000 Hz a frame cannot hold that much, and speech needs less.
int64_t BitRateOf(int sampleRate, int channels) {
    // At 8,000 Hz in stereo this gives 32,000 * 2 = 64,000 bit/s; from 16,000 Hz up the cap of
    // 64,000 for each channel holds.
    return int64_t{std::min(64000, sampleRate * 4)} * channels;
}

// The position in the table is the number that the ADTS header carries for the rate, so the order
// must not change.
int AdtsRateIndex(int sampleRate) {
    static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
    for (int i = 0; i < static_cast<int>(std::size(kRates)); ++i)
        if (kRates[i] == sampleRate) return i;
    return -1;
}

}  // namespace

std::unique_ptr<AacEncoderState> AacEncoderState::Open(int sampleRate, int channels) {
    // A rate without an index is refused here, so AppendAdts never meets -1.
    if (AdtsRateIndex(sampleRate) < 0 || channels < 1 || channels > 2) return nullptr;
    std::unique_ptr<AacEncoderState> state(new AacEncoderState);
    state->m_context = NewCodecContext(avcodec_find_encoder(AV_CODEC_ID_AAC));
    AVCodecContext* context = state->m_context.Get();
    if (!context) return nullptr;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = sampleRate;
    context->bit_rate = BitRateOf(sampleRate, channels);
    context->profile = kMpeg2AacLow;
    // One tick is one sample, which lets Encode count pts in samples.
    context->time_base = {1, sampleRate};
    av_channel_layout_default(&context->ch_layout, channels);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_tns", "0", 0);
    const int opened = avcodec_open2(context, nullptr, &options);
    av_dict_free(&options);
    // The frame's buffer and InputSamples both depend on a fixed frame size.
    if (opened < 0 || context->frame_size <= 0) return nullptr;

    state->m_packet.Reset(av_packet_alloc());
    state->m_frame.Reset(av_frame_alloc());
    AVFrame* frame = state->m_frame.Get();
    if (!state->m_packet || !frame) return nullptr;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = context->frame_size;
    frame->sample_rate = sampleRate;
    av_channel_layout_default(&frame->ch_layout, channels);
    if (av_frame_get_buffer(frame, 0) < 0) return nullptr;
    return state;
}

size_t AacEncoderState::MaxOutputBytes() const {
    // A channel's element holds at most 6,144 bits.
    return kAdtsHeaderSize + 768 * Channels();
}

bool AacEncoderState::Encode(std::span<const int16_t> samples, Bytes& out, int64_t& firstSample) {
    AVFrame* frame = m_frame.Get();
    // The encoder may still hold a reference to the last buffer; av_frame_make_writable then gives
    // the frame one of its own.
    if (samples.size() != InputSamples() || av_frame_make_writable(frame) < 0) return false;
    const size_t channels = Channels();
    for (size_t c = 0; c < channels; ++c) {
        float* plane = reinterpret_cast<float*>(frame->extended_data[c]);
        // Planar float wants each channel apart, in the range -1 to just under 1: -32768 becomes
        // -1.0.
        for (int i = 0; i < frame->nb_samples; ++i) plane[i] = samples[i * channels + c] / 32768.0f;
    }
    frame->pts = m_nextPts;
    m_nextPts += frame->nb_samples;
    if (avcodec_send_frame(m_context.Get(), frame) < 0) return false;
    bool first = true;
    while (avcodec_receive_packet(m_context.Get(), m_packet.Get()) >= 0) {
        // Untouched when no packet comes out. It can be negative, since the encoder puts priming
        // samples before the first real one.
        if (first) firstSample = m_packet->pts;
        first = false;
        AppendAdts(out);
        av_packet_unref(m_packet.Get());
    }
    return true;
}

void AacEncoderState::AppendAdts(Bytes& out) const {
    // The length counts the header too and is spread over three header bytes: 300 gives 0 in the
    // fourth, 300 >> 3 = 37 in the fifth and (4 << 5 | 0x1F) = 0x9F in the sixth.
    const size_t length = kAdtsHeaderSize + static_cast<size_t>(m_packet->size);
    const int rateIndex = AdtsRateIndex(m_context->sample_rate);
    const int channels = static_cast<int>(Channels());
    const uint8_t header[kAdtsHeaderSize] = {
        0xFF,
        0xF9,                                                           // MPEG-2, no checksum
        static_cast<uint8_t>(1 << 6 | rateIndex << 2 | channels >> 2),  // AAC-LC
        static_cast<uint8_t>((channels & 3) << 6 | (length >> 11 & 3)),
        static_cast<uint8_t>(length >> 3),
        static_cast<uint8_t>((length & 7) << 5 | 0x1F),  // buffer fullness all ones: variable rate
        0xFC,
    };
    Append(out, header);
    Append(out, {m_packet->data, static_cast<size_t>(m_packet->size)});
}
