/*
 * Runs FFmpeg to decode the camera's packets into packed 16-bit PCM and to encode PCM as G.711.
 * The decoder strips a header where the codec has one, sends the packet, and passes each frame
 * that comes out through a resampler kept between calls. The encoder cuts its input into fixed
 * frames and carries the remainder over to the next call. Both constructors allocate their frame
 * last, so a null frame marks an object that failed to open, and Decode and Encode test it first.
 * Nothing here locks, so calls on one object must not overlap.
 */
#include "media/filters/audio_codecs.h"

#include "platform/diagnostics.h"

namespace {

constexpr int kAdpcmBits = 4;
constexpr int kAdpcmBlockSize = 1024;
constexpr int kG711Bits = 8;
constexpr int kG711EncoderBitRate = 128'000;
// A camera's frame holds a fraction of a second of sound, a second at most of the richest format
// there is. A packet that would make more names a format that no camera sends, and is refused
// before it can take the process's memory.
constexpr uint64_t kMaxPacketPcmBytes = uint64_t{kMaxAudioRate} * kMaxAudioChannels * sizeof(int16_t);

AVCodecID CodecIdOf(AudioCodecType codec) {
    switch (codec) {
    case AUDIO_CODEC_MPEG: return AV_CODEC_ID_MP2;
    case AUDIO_CODEC_AAC: return AV_CODEC_ID_AAC;
    case AUDIO_CODEC_G711A: return AV_CODEC_ID_PCM_ALAW;
    case AUDIO_CODEC_G711U: return AV_CODEC_ID_PCM_MULAW;
    case AUDIO_CODEC_IMA_ADPCM: return AV_CODEC_ID_ADPCM_IMA_WAV;
    case AUDIO_CODEC_G726: return AV_CODEC_ID_ADPCM_G726;
    // No codec is found for this value, so the object stays closed and converts nothing.
    default: return AV_CODEC_ID_NONE;
    }
}

// Frames of these codecs say what they hold. The others need to be told.
bool DescribesItself(AudioCodecType codec) { return codec == AUDIO_CODEC_AAC || codec == AUDIO_CODEC_MPEG; }

// G.711 has the header only when the stream says so, G.726 and IMA ADPCM always, AAC and MPEG
// never.
bool HasWaveHeader(AudioCodecType codec, const AudioFormatInfo& stream) {
    if (codec == AUDIO_CODEC_G711A || codec == AUDIO_CODEC_G711U) return stream.waveHeader;
    return !DescribesItself(codec);
}

// A header that names the size of the decoded samples instead means the usual 32 kbit/s.
int G726Bits(const AudioFormatInfo& stream) {
    // For example, 3 stays 3, while 16 becomes 4: at 8000 samples a second, 4 bits make the 32
    // kbit/s.
    return stream.bits >= 2 && stream.bits <= 5 ? stream.bits : kAdpcmBits;
}

void DescribeStream(AVCodecContext& context, AudioCodecType codec, const AudioFormatInfo& stream) {
    // FFmpeg's G.726 decoder takes only mono, so the stream's channel count is passed over.
    const int channels = codec == AUDIO_CODEC_G726 ? 1 : stream.channels;
    av_channel_layout_default(&context.ch_layout, channels);
    context.sample_rate = static_cast<int>(stream.sampleRate);
    if (codec == AUDIO_CODEC_IMA_ADPCM) {
        context.bits_per_coded_sample = kAdpcmBits;
        // FFmpeg needs the block size to split a packet, as each block starts with its own
        // predictor state. A mono block of 1024 bytes has a 4-byte header and 1020 bytes of two
        // samples each, 2041 samples with the one in the header.
        context.block_align = kAdpcmBlockSize;
    } else {
        context.bits_per_coded_sample = codec == AUDIO_CODEC_G726 ? G726Bits(stream) : kG711Bits;
        context.block_align = channels;
    }
}

}  // namespace

AudioDecoder::AudioDecoder(AudioCodecType codec, const AudioFormatInfo& stream)
    : m_headerSize(HasWaveHeader(codec, stream) ? kWaveHeaderSize : 0) {
    const bool reports = !DescribesItself(codec);
    const AVCodec* decoder = avcodec_find_decoder(CodecIdOf(codec));
    m_context = NewCodecContext(decoder);
    if (!m_context) {
        if (reports)
            Diagnostic(decoder ? "avcodec_alloc_context3  error!!!\n" : "avcodec_find_decoder error!!!\n");
        return;
    }
    // This must come before avcodec_open2, which reads these fields when it sets the codec up.
    if (!DescribesItself(codec)) DescribeStream(*m_context.Get(), codec, stream);
    if (const int result = avcodec_open2(m_context.Get(), decoder, nullptr); result < 0) {
        if (reports) Diagnostic("avcodec_open2 error , ret =%d !!!\n", result);
        return;
    }
    m_decoded.Reset(av_frame_alloc());
    if (!m_decoded && reports) Diagnostic("av_frame_alloc error!!!\n");
}

Bytes AudioDecoder::Decode(ByteSpan frame, const PcmFormat& output) {
    Bytes pcm;
    // A frame of just the header is refused as well: it holds no sound, and FFmpeg takes an empty
    // packet for the end of the stream.
    if (!m_decoded || frame.size() <= m_headerSize) return pcm;
    if (!SendToDecoder(m_context.Get(), frame.subspan(m_headerSize))) return pcm;
    // FFmpeg hands out each ADTS frame or ADPCM block of the packet by itself.
    while (avcodec_receive_frame(m_context.Get(), m_decoded.Get()) >= 0) AppendDecoded(pcm, output);
    return pcm;
}

bool AudioDecoder::PrepareResampler(const Conversion& conversion) {
    // Reusing the resampler saves the setup and keeps its filter history, so consecutive frames
    // join smoothly. After a failure it is null, so the next frame tries again even with the same
    // conversion.
    if (m_resampler && conversion == m_conversion) return true;
    m_conversion = conversion;
    AVChannelLayout from{};
    AVChannelLayout to{};
    av_channel_layout_default(&from, conversion.from.channels);
    av_channel_layout_default(&to, conversion.to.channels);
    // Needed even when rates and channels match, since a decoder may give planar or floating-point
    // samples and the output is packed 16-bit.
    const bool ready = swr_alloc_set_opts2(m_resampler.Put(), &to, AV_SAMPLE_FMT_S16,
                                           static_cast<int>(conversion.to.sampleRate), &from,
                                           static_cast<AVSampleFormat>(conversion.sampleFormat),
                                           static_cast<int>(conversion.from.sampleRate), 0, nullptr) >= 0 &&
                       swr_init(m_resampler.Get()) >= 0;
    if (!ready) m_resampler.Reset();
    return ready;
}

void AudioDecoder::AppendDecoded(Bytes& pcm, const PcmFormat& output) {
    const PcmFormat decoded{static_cast<uint16_t>(m_decoded->ch_layout.nb_channels),
                            static_cast<uint32_t>(m_decoded->sample_rate)};
    if (!PrepareResampler({m_decoded->format, decoded, output})) return;
    // An upper bound that counts samples still held in the resampler. From 48 to 16 kHz, 1152
    // samples make about 384, so the buffer is sized for the bound and then cut to what was
    // written.
    const int room = swr_get_out_samples(m_resampler.Get(), m_decoded->nb_samples);
    if (room <= 0) return;
    const size_t start = pcm.size();
    // The sum is taken in 64 bits so that it cannot wrap. Only this frame is dropped; sound
    // already appended from the packet stays.
    if (start + uint64_t{static_cast<uint32_t>(room)} * output.BlockSize() > kMaxPacketPcmBytes) return;
    pcm.resize(start + room * output.BlockSize());
    // Taken after the resize, which may move the storage.
    uint8_t* target = pcm.data() + start;
    const int samples =
        swr_convert(m_resampler.Get(), &target, room, const_cast<const uint8_t**>(m_decoded->extended_data),
                    m_decoded->nb_samples);
    pcm.resize(start + std::max(samples, 0) * output.BlockSize());
}

G711Encoder::G711Encoder(AudioCodecType codec, uint32_t sampleRate)
    : m_context(NewCodecContext(avcodec_find_encoder(CodecIdOf(codec)))) {
    if (!m_context) return;
    m_context->bit_rate = kG711EncoderBitRate;
    m_context->sample_fmt = AV_SAMPLE_FMT_S16;
    m_context->sample_rate = static_cast<int>(sampleRate);
    av_channel_layout_default(&m_context->ch_layout, 1);
    // A null codec means the one the context was made for.
    if (avcodec_open2(m_context.Get(), nullptr, nullptr) < 0) return;

    m_frame.Reset(av_frame_alloc());
    if (!m_frame) return;
    m_frame->format = AV_SAMPLE_FMT_S16;
    m_frame->nb_samples = kFrameSamples;
    av_channel_layout_default(&m_frame->ch_layout, 1);
    // The buffer is sized from the format, sample count and layout set above: 512 samples of 2
    // bytes, 1024 in all.
    if (av_frame_get_buffer(m_frame.Get(), 0) < 0) m_frame.Reset();
}

std::optional<Bytes> G711Encoder::Encode(ByteSpan pcm) {
    constexpr size_t kPcmFrameSize = kFrameSamples * sizeof(int16_t);
    if (!m_frame) return {};
    // The waiting bytes are moved out first, so a failure below leaves none behind. With 300
    // waiting and 2000 new, 2300 bytes make two frames of 1024, give 1024 codes, and leave 252
    // waiting.
    Bytes input = std::exchange(m_waiting, {});
    Append(input, pcm);

    Bytes codes;
    ByteSpan rest = input;
    for (; rest.size() >= kPcmFrameSize; rest = rest.subspan(kPcmFrameSize)) {
        if (!AppendEncoded(codes, rest.first(kPcmFrameSize))) return {};
    }
    Append(m_waiting, rest);
    return codes;
}

bool G711Encoder::AppendEncoded(Bytes& codes, ByteSpan pcmFrame) {
    const AvPacketPtr packet(av_packet_alloc());
    // The encoder may still hold a reference to the last frame's buffer. Making it writable can
    // replace the buffer, so data[0] is read only afterwards.
    if (!packet || av_frame_make_writable(m_frame.Get()) < 0) return false;
    std::ranges::copy(pcmFrame, m_frame->data[0]);
    if (avcodec_send_frame(m_context.Get(), m_frame.Get()) < 0) return false;
    if (avcodec_receive_packet(m_context.Get(), packet.Get()) < 0) return false;
    Append(codes, {packet->data, static_cast<size_t>(packet->size)});
    return true;
}
