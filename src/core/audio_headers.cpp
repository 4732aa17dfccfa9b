#include "core/audio_headers.h"

bool IsPlayableAudioFormat(const AudioFormatInfo& format) {
    switch (format.codec) {
    case AUDIO_CODEC_MPEG:
    case AUDIO_CODEC_AAC:
    case AUDIO_CODEC_G711A:
    case AUDIO_CODEC_G711U:
    case AUDIO_CODEC_IMA_ADPCM:
    case AUDIO_CODEC_G726: break;
    default: return false;
    }
    return format.channels >= 1 && format.channels <= kMaxAudioChannels &&
           format.sampleRate >= kMinAudioRate && format.sampleRate <= kMaxAudioRate && format.bits >= 1 &&
           format.bits <= kMaxAudioBits;
}

std::optional<AudioFormatInfo> ParseWaveHeader(ByteSpan frame) {
    if (frame.size() < kWaveHeaderSize) return {};
    if (AsText(frame.first(kWaveHeaderSize)).find("RIFF") == std::string_view::npos) return {};
    const AudioFormatInfo format{
        .channels = ReadLittleEndian<uint16_t>(frame, 22),
        .sampleRate = ReadLittleEndian<uint32_t>(frame, 24),
        .bits = ReadLittleEndian<uint16_t>(frame, 34),
        .codec = static_cast<AudioCodecType>(ReadLittleEndian<uint16_t>(frame, 20)),
        .waveHeader = true,
    };
    if (!IsPlayableAudioFormat(format)) return {};
    return format;
}

std::optional<AdtsHeader> ParseAdtsHeader(ByteSpan bytes) {
    static constexpr uint32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                  22050, 16000, 12000, 11025, 8000,  7350};
    if (bytes.size() < kAdtsHeaderSize || bytes[0] != 0xFF || (bytes[1] & 0xF0) != 0xF0) return {};
    const int rateIndex = bytes[2] >> 2 & 0xF;
    const bool hasChecksum = (bytes[1] & 1) == 0;
    return AdtsHeader{
        .objectType = (bytes[2] >> 6) + 1,
        .rateIndex = rateIndex,
        .sampleRate = kSampleRates[rateIndex],
        .channels = (bytes[2] & 1) << 2 | bytes[3] >> 6,
        .headerSize = kAdtsHeaderSize + (hasChecksum ? 2 : 0),
        .frameSize = static_cast<size_t>((bytes[3] & 3) << 11 | bytes[4] << 3 | bytes[5] >> 5),
    };
}

ByteSpan TakeAdtsFrame(ByteSpan& bytes) {
    const auto header = ParseAdtsHeader(bytes);
    if (!header || header->frameSize < header->headerSize || header->frameSize > bytes.size()) return {};
    const ByteSpan frame = bytes.first(header->frameSize);
    bytes = bytes.subspan(frame.size());
    return frame;
}
