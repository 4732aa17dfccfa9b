// Formats as a camera's headers may announce them: a WAVE header can name any rate, channel
// count, sample size and format tag.
#pragma once

#include <iterator>

#include "core/audio_headers.h"
#include "fuzz/fuzz_input.h"

inline AudioFormatInfo FuzzAudioFormat(FuzzInput& input) {
    constexpr AudioCodecType kCodecs[] = {AUDIO_CODEC_PCM,   AUDIO_CODEC_MPEG,  AUDIO_CODEC_AAC,
                                          AUDIO_CODEC_G711A, AUDIO_CODEC_G711U, AUDIO_CODEC_IMA_ADPCM,
                                          AUDIO_CODEC_G726};
    AudioFormatInfo format;
    const uint8_t codec = input.Byte();
    format.codec = kCodecs[codec % std::size(kCodecs)];
    format.waveHeader = (codec & 0x80) != 0;
    format.channels = input.Byte();
    format.sampleRate = input.Number32();
    format.bits = input.Byte();
    return format;
}

inline VideoCodecType FuzzVideoCodec(FuzzInput& input) {
    constexpr VideoCodecType kCodecs[] = {VIDEO_CODEC_MJPEG, VIDEO_CODEC_H264, VIDEO_CODEC_H265};
    return kCodecs[input.Byte() % std::size(kCodecs)];
}
