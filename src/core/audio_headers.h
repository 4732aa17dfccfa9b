// The audio format, and the two headers in which cameras announce it.
#pragma once

#include <optional>

#include "core/bytes.h"
#include "vkcamera/values.h"

struct AudioFormatInfo {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
    AudioCodecType codec = AUDIO_CODEC_G711A;
    bool waveHeader = false;  // frames other than AAC begin with a WAVE header

    bool IsKnown() const { return channels != 0 || sampleRate != 0 || bits != 0; }

    // Whether a decoder or a file made for the one also serves the other.
    bool SameCoding(const AudioFormatInfo& other) const {
        return channels == other.channels && sampleRate == other.sampleRate && bits == other.bits &&
               codec == other.codec;
    }
};

inline constexpr size_t kWaveHeaderSize = 44;
// The rates that the decoders and the sound renderer play.
inline constexpr uint32_t kMinAudioRate = 8'000;
inline constexpr uint32_t kMaxAudioRate = 96'000;
inline constexpr uint16_t kMaxAudioChannels = 2;
inline constexpr uint16_t kMaxAudioBits = 32;

// Whether one of the decoders reads the codec and the renderer plays what comes out.
bool IsPlayableAudioFormat(const AudioFormatInfo& format);

// Empty unless the frame is long enough, its header holds "RIFF" and it names a playable format:
// the camera's bytes name any rate and channel count, and the rest is a broken header.
std::optional<AudioFormatInfo> ParseWaveHeader(ByteSpan frame);

inline constexpr size_t kAdtsHeaderSize = 7;

struct AdtsHeader {
    int objectType;  // 2 is AAC-LC
    int rateIndex;
    uint32_t sampleRate;  // 0 for a reserved index
    int channels;
    size_t headerSize;  // 9 with a checksum
    size_t frameSize;   // with the header, as announced: the bytes at hand may be fewer
};

// Empty unless the bytes begin with a whole header and its sync word.
std::optional<AdtsHeader> ParseAdtsHeader(ByteSpan bytes);

// Takes one whole frame, with its header, off the front of the bytes; empty when there is none.
ByteSpan TakeAdtsFrame(ByteSpan& bytes);
