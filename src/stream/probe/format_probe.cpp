#include "stream/probe/format_probe.h"

#include "stream/probe/video_format.h"

namespace {

constexpr uint16_t kAnnouncedBits = 16;

bool IsH26x(VideoCodecType codec) { return codec == VIDEO_CODEC_H264 || codec == VIDEO_CODEC_H265; }

}  // namespace

void CFormatProbe::ResetSession() {
    m_video.width = 0;
    m_video.height = 0;
    m_audio.channels = 0;
    m_audio.sampleRate = 0;
    m_audio.bits = 0;
}

FormatNews CFormatProbe::ProbeVideoFrame(ByteSpan frame) {
    const std::optional<VideoFormatInfo> found = FindVideoFormat(frame);
    if (!found) return FORMAT_NO_NEWS;
    const bool known = m_video.IsKnown();
    if (found->codec == VIDEO_CODEC_MJPEG) {
        m_video.width = found->width;
        m_video.height = found->height;
        return FORMAT_VIDEO_KNOWN;
    }
    const bool sameSize = found->width == m_video.width && found->height == m_video.height;
    // A same-size result never overrides the player's choice of MJPEG.
    const bool codecSwapped = IsH26x(m_video.codec) && m_video.codec != found->codec;
    if (known && sameSize && !codecSwapped) return FORMAT_NO_NEWS;
    m_video.width = found->width;
    m_video.height = found->height;
    m_video.codec = found->codec;
    return known ? FORMAT_VIDEO_CHANGED : FORMAT_VIDEO_KNOWN;
}

std::optional<FormatNews> CFormatProbe::ProbeWaveHeader(ByteSpan frame) {
    const std::optional<AudioFormatInfo> header = ParseWaveHeader(frame);
    if (!header) return {};
    m_audio.waveHeader = true;
    return ApplyAudio(*header);
}

FormatNews CFormatProbe::ProbeAdts(ByteSpan frame) {
    if (m_audio.IsKnown()) return FORMAT_NO_NEWS;
    const std::optional<AdtsHeader> header = ParseAdtsHeader(frame);
    if (!header) return FORMAT_NO_NEWS;
    m_audio.channels = static_cast<uint16_t>(header->channels);
    m_audio.sampleRate = header->sampleRate;
    m_audio.bits = kAnnouncedBits;
    m_audio.codec = AUDIO_CODEC_AAC;
    return FORMAT_AUDIO_KNOWN;
}

FormatNews CFormatProbe::ProbeAudioFrame(ByteSpan frame) {
    if (const std::optional<FormatNews> news = ProbeWaveHeader(frame)) return *news;
    return ProbeAdts(frame);
}

FormatNews CFormatProbe::ApplyStreamType(TsStreamType type) {
    switch (type) {
    case TS_STREAM_G711A_8K: return ApplyAudio({1, 8'000, kAnnouncedBits, AUDIO_CODEC_G711A, false});
    case TS_STREAM_G711U_16K: return ApplyAudio({1, 16'000, kAnnouncedBits, AUDIO_CODEC_G711U, false});
    case TS_STREAM_WAVE_AUDIO: m_audio.waveHeader = true; return FORMAT_NO_NEWS;
    default: return FORMAT_NO_NEWS;
    }
}

// A known format changes only with its codec.
FormatNews CFormatProbe::ApplyAudio(const AudioFormatInfo& format) {
    if (!m_audio.IsKnown()) {
        m_audio = format;
        return FORMAT_AUDIO_KNOWN;
    }
    if (m_audio.codec == format.codec) return FORMAT_NO_NEWS;
    m_audio = format;
    return FORMAT_AUDIO_CHANGED;
}
