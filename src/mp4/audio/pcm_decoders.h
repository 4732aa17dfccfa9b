// The small decoders that expand the camera's audio into 16-bit PCM ahead of AAC encoding.
#pragma once

#include <cstdint>
#include <memory>

#include "core/bytes.h"
#include "mp4/audio/g726.h"

enum G7Codec : uint8_t { G7_CODEC_G711U = 0, G7_CODEC_G711A = 1, G7_CODEC_PCM = 2, G7_CODEC_G726 = 3 };

struct G7ToAacParam {
    uint8_t codec;  // G7Codec
    uint8_t channels;
    int32_t sampleRate;
    int32_t pcmBits;   // always 16
    uint8_t g726Rate;  // 2, 3, 4, 5 for 16, 24, 32, 40 kbit/s
};

inline constexpr int kDecodeBadArgument = -1;
inline constexpr int kDecodeNoRoom = -2;

class IDecodeToPcm {
public:
    virtual ~IDecodeToPcm() = default;
    virtual int Init(const G7ToAacParam& parameters) = 0;
    // The PCM bytes written, or kDecodeBadArgument or kDecodeNoRoom.
    virtual int Decode(std::span<int16_t> out, ByteSpan in) = 0;
    // The PCM bytes that one input chunk may give.
    virtual unsigned GetPcmSize() const = 0;
    virtual unsigned GetInputSize() const = 0;
};

// The codecs that give one sample for each byte.
class DecodeToPcmBase : public IDecodeToPcm {
public:
    int Init(const G7ToAacParam& parameters) override;
    int Decode(std::span<int16_t> out, ByteSpan in) override;
    unsigned GetInputSize() const override { return m_inputSize; }

protected:
    virtual int16_t DecodeSample(uint8_t code) const = 0;

private:
    unsigned m_inputSize = 0;
};

class G711UToPcm final : public DecodeToPcmBase {
public:
    unsigned GetPcmSize() const override { return 320; }

protected:
    int16_t DecodeSample(uint8_t code) const override;
};

class G711AToPcm final : public DecodeToPcmBase {
public:
    unsigned GetPcmSize() const override { return 320; }

protected:
    int16_t DecodeSample(uint8_t code) const override;
};

// PCM passes whole, byte for byte; it has no samples of its own to expand.
class PcmToPcm final : public DecodeToPcmBase {
public:
    // The input's bytes, or kDecodeNoRoom; an empty input gives none.
    int Decode(std::span<int16_t> out, ByteSpan in) override;
    unsigned GetPcmSize() const override { return 160; }

protected:
    // Never asked: Decode copies the bytes.
    int16_t DecodeSample(uint8_t code) const override { return code; }
};

class G726ToPcm final : public IDecodeToPcm {
public:
    int Init(const G7ToAacParam& parameters) override;
    int Decode(std::span<int16_t> out, ByteSpan in) override;
    unsigned GetPcmSize() const override { return m_pcmSize; }
    unsigned GetInputSize() const override { return m_inputSize; }

private:
    G726State m_state{};
    int m_bitRate = 0;
    unsigned m_inputSize = 0;
    unsigned m_pcmSize = 0;
};

// Null for a codec byte that names none of them.
std::unique_ptr<IDecodeToPcm> CreatePcmDecoder(const G7ToAacParam& parameters);
