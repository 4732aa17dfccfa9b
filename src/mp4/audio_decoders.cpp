/*
 * Turns compressed camera audio into interleaved 16-bit PCM with FFmpeg, appending to the caller's
 * bytes. Both classes send one packet to the decoder and then receive frames until it has no more.
 * Layer II also passes through Resample, which brings it to 16 kHz mono, while IMA ADPCM keeps the
 * rate and channels it was opened with. The codec context and the reused frame belong to the
 * object, so each stream needs its own.
 */
#include "mp4/audio_decoders.h"

#include <algorithm>

namespace {

constexpr int kLayerIIRate = 16000;

// Interleaved 16-bit samples of every channel, from a decoder's frame in either layout.
void AppendS16(const AVFrame& frame, Bytes& pcm) {
    const int channels = frame.ch_layout.nb_channels;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Planar audio has one plane per channel; packed audio has all channels in the first,
            // so sample 3 of the second stereo channel is at index 7. Any format other than S16P
            // is read as packed 16-bit, so callers must pass no other kind.
            const int16_t sample = format == AV_SAMPLE_FMT_S16P
                                       ? reinterpret_cast<const int16_t*>(frame.extended_data[c])[i]
                                       : reinterpret_cast<const int16_t*>(frame.data[0])[i * channels + c];
            AppendLittleEndian(pcm, sample);
        }
    }
}

}  // namespace

std::unique_ptr<LayerIIToPcm> LayerIIToPcm::Create() {
    std::unique_ptr<LayerIIToPcm> converter(new LayerIIToPcm);
    converter->m_decoder = NewCodecContext(avcodec_find_decoder(AV_CODEC_ID_MP2));
    converter->m_frame.Reset(av_frame_alloc());
    // Both allocations are checked together; on failure the unique_ptr releases whatever was made.
    if (!converter->m_decoder || !converter->m_frame) return nullptr;
    if (avcodec_open2(converter->m_decoder.Get(), nullptr, nullptr) < 0) return nullptr;
    return converter;
}

bool LayerIIToPcm::Decode(ByteSpan frame, Bytes& pcm) {
    if (!SendToDecoder(m_decoder.Get(), frame)) return false;
    bool decoded = false;
    while (avcodec_receive_frame(m_decoder.Get(), m_frame.Get()) >= 0) {
        // Resample stands first so that it runs for every frame; the other way round, || would
        // skip it after the first success.
        decoded = Resample(*m_frame.Get(), pcm) || decoded;
        av_frame_unref(m_frame.Get());
    }
    return decoded;
}

bool LayerIIToPcm::Resample(const AVFrame& frame, Bytes& pcm) {
    const int channels = frame.ch_layout.nb_channels;
    // Audio already in the target form needs no resampler.
    if (frame.sample_rate == kLayerIIRate && channels == 1 && frame.format == AV_SAMPLE_FMT_S16) {
        AppendS16(frame, pcm);
        return true;
    }
    // The resampler is kept from frame to frame because it holds back samples for its filter. It
    // is rebuilt only when the input's rate, channel count or format changes.
    if (!m_resampler || m_resamplerRate != frame.sample_rate || m_resamplerChannels != channels ||
        m_resamplerFormat != frame.format) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Older releases take the layouts without const.
        AVChannelLayout input = frame.ch_layout;
        SwrContext* context = nullptr;
        if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, kLayerIIRate, &input,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0)
            return false;
        m_resampler.Reset(context);
        if (swr_init(context) < 0) {
            // An empty resampler makes the next frame try the setup again, whatever the remembered
            // format says.
            m_resampler.Reset();
            return false;
        }
        m_resamplerRate = frame.sample_rate;
        m_resamplerChannels = channels;
        m_resamplerFormat = frame.format;
    }
    // This is an upper bound that counts samples still held in the resampler. The buffer grows by
    // that much and is cut back afterwards: room for 600 and 576 made leaves 1,152 new bytes.
    const int room = swr_get_out_samples(m_resampler.Get(), frame.nb_samples);
    if (room < 0) return false;
    const size_t start = pcm.size();
    pcm.resize(start + static_cast<size_t>(room) * 2);
    // Taken after the resize, which may move the data.
    uint8_t* out = pcm.data() + start;
    const int made = swr_convert(m_resampler.Get(), &out, room,
                                 const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    // A failed conversion counts as 0 samples, which puts pcm back to its old length.
    pcm.resize(start + static_cast<size_t>(std::max(made, 0)) * 2);
    return made >= 0;
}

std::unique_ptr<ImaAdpcmToPcm> ImaAdpcmToPcm::Create(int sampleRate, int channels) {
    std::unique_ptr<ImaAdpcmToPcm> converter(new ImaAdpcmToPcm);
    converter->m_decoder = NewCodecContext(avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV));
    converter->m_frame.Reset(av_frame_alloc());
    AVCodecContext* decoder = converter->m_decoder.Get();
    if (!decoder || !converter->m_frame || sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
    // Bare chunks come with no container to describe them, so the format is set by hand, and
    // before avcodec_open2, which reads it.
    decoder->sample_rate = sampleRate;
    av_channel_layout_default(&decoder->ch_layout, channels);
    decoder->bits_per_coded_sample = 4;
    decoder->block_align = kBlockAlign;
    if (avcodec_open2(decoder, nullptr, nullptr) < 0) return nullptr;
    return converter;
}

// True only if at least one frame came out; PCM is appended behind what the caller already has.
bool ImaAdpcmToPcm::Decode(ByteSpan chunk, Bytes& pcm) {
    if (!SendToDecoder(m_decoder.Get(), chunk)) return false;
    bool decoded = false;
    while (avcodec_receive_frame(m_decoder.Get(), m_frame.Get()) >= 0) {
        AppendS16(*m_frame.Get(), pcm);
        decoded = true;
        av_frame_unref(m_frame.Get());
    }
    return decoded;
}
