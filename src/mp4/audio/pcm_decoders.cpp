/*
 * Expands one chunk of G.711, G.726 or plain PCM into 16-bit samples behind a common interface.
 * CreatePcmDecoder picks the class and initialises it; Decode then reports its result in bytes,
 * although the output span counts samples. The G.711 and PCM decoders keep nothing between chunks,
 * while G.726 carries its state from one to the next.
 */
#include "mp4/audio/pcm_decoders.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kChunkSize = 160;

}  // namespace

int DecodeToPcmBase::Init(const G7ToAacParam&) {
    m_inputSize = kChunkSize;
    return 0;
}

int DecodeToPcmBase::Decode(std::span<int16_t> out, ByteSpan in) {
    if (in.empty() || out.empty()) return kDecodeBadArgument;
    if (out.size() < in.size()) return kDecodeNoRoom;
    std::ranges::transform(in, out.begin(), [this](uint8_t code) { return DecodeSample(code); });
    return static_cast<int>(2 * in.size());
}

int PcmToPcm::Decode(std::span<int16_t> out, ByteSpan in) {
    if (out.size_bytes() < in.size()) return kDecodeNoRoom;
    // An empty span may hold a null pointer, which memcpy must not be given. The samples keep the
    // byte order they came in.
    if (!in.empty()) std::memcpy(out.data(), in.data(), in.size());
    return static_cast<int>(in.size());
}

// ITU-T G.711: the codes are sent inverted, the segment says how far the mantissa is shifted.
int16_t G711UToPcm::DecodeSample(uint8_t code) const {
    const int inverted = ~code & 0xFF;
    // Code 0x00 inverts to 0xFF: (120 + 132) << 7 is 32256, and the result is 132 - 32256 =
    // -32124. Code 0xFF gives 0.
    const int magnitude = (((inverted & 0x0F) << 3) + 132) << ((inverted & 0x70) >> 4);
    return static_cast<int16_t>(inverted & 0x80 ? 132 - magnitude : magnitude - 132);
}

int16_t G711AToPcm::DecodeSample(uint8_t code) const {
    const int value = code ^ 0x55;
    const int segment = (value & 0x70) >> 4;
    int magnitude = (value & 0x0F) << 4;
    // Segment 0 has no leading bit to add. Code 0xAA becomes 0xFF, segment 7: (240 + 264) << 6 =
    // 32256.
    magnitude = segment == 0 ? magnitude + 8 : (magnitude + 0x108) << (segment - 1);
    return static_cast<int16_t>(value & 0x80 ? magnitude : -magnitude);
}

int G726ToPcm::Init(const G7ToAacParam& parameters) {
    struct Rate {
        int bitRate;
        unsigned pcmSize;
    };
    // A chunk's codes, with room for the one that the bits carried from the chunk before complete.
    static constexpr Rate kRates[] = {{16000, 1281}, {24000, 854}, {32000, 641}, {40000, 513}};
    // A rate outside 2 to 5 falls back to 16 kbit/s. At 24 kbit/s a chunk of 1,280 bits holds 426
    // codes and 2 bits over, so a later chunk can give 427 samples, or 854 bytes.
    const Rate rate =
        parameters.g726Rate >= 2 && parameters.g726Rate <= 5 ? kRates[parameters.g726Rate - 2] : kRates[0];
    m_inputSize = kChunkSize;
    m_bitRate = rate.bitRate;
    m_pcmSize = rate.pcmSize;
    g726_init_state(&m_state, m_bitRate);
    return 0;
}

// Chunks must come in stream order, since the predictor and the leftover bits live in m_state.
int G726ToPcm::Decode(std::span<int16_t> out, ByteSpan in) { return 2 * g726_decode(&m_state, out, in); }

std::unique_ptr<IDecodeToPcm> CreatePcmDecoder(const G7ToAacParam& parameters) {
    std::unique_ptr<IDecodeToPcm> decoder;
    switch (parameters.codec) {
    case G7_CODEC_G711A: decoder = std::make_unique<G711AToPcm>(); break;
    case G7_CODEC_G711U: decoder = std::make_unique<G711UToPcm>(); break;
    case G7_CODEC_G726: decoder = std::make_unique<G726ToPcm>(); break;
    case G7_CODEC_PCM: decoder = std::make_unique<PcmToPcm>(); break;
    default: return nullptr;
    }
    // Until Init runs the input size is 0, and with that the loop in G7ToAac::Encode would never
    // take a byte.
    decoder->Init(parameters);
    return decoder;
}
