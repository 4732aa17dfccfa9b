/*
 * Reads MPEG Layer II headers to cut whole frames off a chunk, strips WAVE headers and converts
 * sample counts to milliseconds. The functions keep no state; a caller's position moves only when
 * TakeLayerIIFrame succeeds.
 */
#include "mp4/audio_chunks.h"

namespace {

// In kbit/s, by bit-rate index; 0 marks free format and the forbidden index.
constexpr uint16_t kMpeg1Rates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr uint16_t kMpeg2Rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr uint32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};

}  // namespace

std::optional<LayerIIHeader> ParseLayerIIHeader(ByteSpan bytes) {
    if (bytes.size() < kLayerIIHeaderSize || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return {};
    const int version = bytes[1] >> 3 & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = bytes[1] >> 1 & 3;    // 2 is Layer II
    const int rateIndex = bytes[2] >> 4;
    const int sampleIndex = bytes[2] >> 2 & 3;
    if (version == 1 || layer != 2 || sampleIndex == 3) return {};
    const uint32_t kbits = (version == 3 ? kMpeg1Rates : kMpeg2Rates)[rateIndex];
    if (kbits == 0) return {};
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100, 22050, 11025.
    const uint32_t sampleRate = kMpeg1SampleRates[sampleIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const bool padding = bytes[2] >> 1 & 1;
    // The division drops the fraction that padding makes up for: 128 kbit/s at 44100 Hz gives 417
    // bytes, or 418 with padding.
    return LayerIIHeader{
        .sampleRate = sampleRate,
        .channels = (bytes[3] >> 6) == 3 ? 1 : 2,
        // 1,152 samples a frame in every version: 144 bytes for each bit a second per sample.
        .frameSize = 144 * kbits * 1000 / sampleRate + (padding ? 1 : 0),
    };
}

ByteSpan TakeLayerIIFrame(ByteSpan& bytes) {
    const auto header = ParseLayerIIHeader(bytes);
    if (!header || header->frameSize > bytes.size()) return {};
    const ByteSpan frame = bytes.first(header->frameSize);
    // A parsed frame size is never 0, so a loop that takes frames until an empty one comes to an
    // end.
    bytes = bytes.subspan(frame.size());
    return frame;
}

ByteSpan WithoutWaveHeader(ByteSpan chunk, bool waveHeader) {
    if (!waveHeader) return chunk;
    return chunk.size() > kWaveHeaderSize ? chunk.subspan(kWaveHeaderSize) : ByteSpan{};
}

int64_t SamplesToMs(int64_t samples, uint32_t rate) {
    if (rate == 0) return 0;
    const int64_t scaled = samples * 1000;
    const int64_t half = rate / 2;
    // Division truncates towards zero, so negative counts are rounded as positive ones and
    // negated: -28 samples at 16000 Hz are -1.75 ms and give -2.
    return scaled >= 0 ? (scaled + half) / rate : -((-scaled + half) / rate);
}
