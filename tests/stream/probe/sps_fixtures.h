// Parameter sets written bit by bit, so that each case shows the field it is about.
#pragma once

#include "core/nal.h"

// Collects bits from the highest of each byte downwards, as parameter sets are read. The writing
// calls return the writer so that fields can be chained in the order of the syntax, and Unit()
// turns the result into the bytes of a NAL unit.
class BitWriter {
public:
    // Writes the lowest count bits, highest first: Bits(5, 3) gives 101. The count is lowered
    // before the shift, so 64 bits are possible, and a count of 0 writes nothing, which Ue(0)
    // relies on.
    BitWriter& Bits(uint64_t value, int count) {
        while (count-- > 0) Bit(value >> count & 1);
        return *this;
    }
    BitWriter& Bit(uint64_t bit) {
        // A byte is added only when a bit needs it, so a writer that ends on a byte boundary has
        // no empty byte behind it.
        if (m_used % 8 == 0) m_bytes.push_back(0);
        m_bytes.back() |= static_cast<uint8_t>((bit & 1) << (7 - m_used++ % 8));
        return *this;
    }
    // Exp-Golomb code: value + 1 in binary, behind as many zeros as it has bits after its first.
    // Ue(3) writes 4 as 00100, and Ue(0) is a single 1. The value must stay below 2^63 - 1, so
    // that the loop's shift never reaches 64.
    BitWriter& Ue(uint64_t value) {
        int length = 0;
        while ((value + 1) >> (length + 1)) ++length;
        return Bits(0, length).Bits(value + 1, length + 1);
    }
    // Signed values alternate around zero: 1 becomes 1, -1 becomes 2, 3 becomes 5 and -2 becomes
    // 4.
    BitWriter& Se(int64_t value) { return Ue(value > 0 ? 2 * value - 1 : -2 * value); }

    // With the stop bit, and escaped as a NAL unit must be.
    Bytes Unit() const {
        // Works on a copy, so the writer itself gets no stop bit. That bit also keeps the last
        // byte from being zero, so no escape is needed at the end.
        BitWriter done = *this;
        done.Bit(1);
        Bytes unit;
        int zeros = 0;
        for (const uint8_t byte : done.m_bytes) {
            // Two zeros followed by a byte of 0 to 3 could look like a start code or an escape, so
            // a 3 goes in between. The count starts again after it: 0 0 0 0 becomes 0 0 3 0 0.
            if (zeros >= 2 && byte <= 3) {
                unit.push_back(3);
                zeros = 0;
            }
            unit.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return unit;
    }

private:
    Bytes m_bytes;
    size_t m_used = 0;
};

// The defaults describe a progressive 4:2:0 picture of 120 by 68 macroblocks, that is 1920x1088.
// Tests override single fields by name, which must follow the order of declaration.
struct H264Sps {
    uint8_t header = 0x67;
    uint32_t profile = 66;
    uint32_t constraints = 0xC0;
    uint32_t level = 40;
    uint32_t id = 0;
    uint32_t chromaFormat = 1;
    uint32_t lumaDepth = 0;
    uint32_t chromaDepth = 0;
    bool scalingMatrices = false;
    uint32_t picOrderCntType = 0;
    // 64 bits wide so that a test can write a size that does not fit 32 bits. It must be at least
    // 1, as the code stores the size less one.
    uint64_t widthInMbs = 120;
    // With frameMbsOnly a unit is one row of macroblocks, otherwise two: 34 units of 32 lines are
    // 1088.
    uint64_t heightInMapUnits = 68;
    bool frameMbsOnly = true;
    // Counted in chroma samples, doubled vertically for field pairs. In 4:2:0 a bottom of 4
    // removes 8 lines from a progressive picture; an interlaced one needs only 2 for the same.
    uint32_t crop[4] = {};  // left, right, top, bottom

    Bytes Unit() const {
        BitWriter bits;
        bits.Bits(header, 8).Bits(profile, 8).Bits(constraints, 8).Bits(level, 8).Ue(id);
        // These fields exist only in the high profiles, of which 100 is the one written here. With
        // another profile, chromaFormat, the depths and scalingMatrices have no effect on the
        // bytes.
        if (profile == 100) {
            bits.Ue(chromaFormat);
            if (chromaFormat == 3) bits.Bit(0);
            bits.Ue(lumaDepth).Ue(chromaDepth).Bit(0).Bit(scalingMatrices);
            if (scalingMatrices) {
                // Every list present: the 4x4 ones explicit, the 8x8 ones ended at once.
                for (int i = 0; i < 8; ++i) {
                    bits.Bit(1);
                    // The scale starts at 8. Steps of -1, 0, 1 keep it at 7 or 8, so all sixteen
                    // entries must be read; a step of -8 brings it to 0, which ends the list after
                    // one entry.
                    for (int j = 0; j < (i < 6 ? 16 : 1); ++j) bits.Se(i < 6 ? j % 3 - 1 : -8);
                }
            }
        }
        bits.Ue(0).Ue(picOrderCntType);
        if (picOrderCntType == 0) bits.Ue(2);
        // The 2 announces how many offsets follow, so it must match the two Se() calls after it.
        // Types other than 0 and 1 write nothing here.
        if (picOrderCntType == 1) bits.Bit(0).Se(-2).Se(3).Ue(2).Se(1).Se(-1);
        bits.Ue(1).Bit(0).Ue(widthInMbs - 1).Ue(heightInMapUnits - 1).Bit(frameMbsOnly);
        if (!frameMbsOnly) bits.Bit(0);
        bits.Bit(1);
        const bool cropped = crop[0] || crop[1] || crop[2] || crop[3];
        bits.Bit(cropped);
        if (cropped) {
            for (const uint32_t offset : crop) bits.Ue(offset);
        }
        return bits.Bit(0).Unit();
    }
};

// Sizes are in luma samples and are written as they are, so a width of 0 can be expressed here,
// unlike in H264Sps.
struct H265Sps {
    uint32_t maxSubLayersMinus1 = 0;
    uint32_t chromaFormat = 1;
    uint64_t width = 1920;
    uint64_t height = 1088;
    // In chroma samples, so what an offset removes depends on chromaFormat: a left offset of 4 is
    // 8 luma samples in 4:2:0 and in 4:2:2, but 4 in 4:4:4.
    uint32_t window[4] = {};  // left, right, top, bottom

    Bytes Unit() const {
        BitWriter bits;
        bits.Bits(0x4201, 16).Bits(0, 4).Bits(maxSubLayersMinus1, 3).Bit(1);
        // Main profile, compatible with Main and Main 10, progressive, level 4.1.
        bits.Bits(1, 8).Bits(0x60000000, 32).Bits(0x9, 4).Bits(0, 44).Bits(123, 8);
        // Each sub-layer says whether it has a profile and a level. Only odd ones have a level, so
        // a reader that assumes equal sizes loses its place.
        for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) bits.Bit(1).Bit(i % 2);
        // Pads the flags to 16 bits whenever there are sub-layers: three take 6 bits, and 2 * (8 -
        // 3) = 10 follow.
        if (maxSubLayersMinus1 > 0) bits.Bits(0, 2 * (8 - maxSubLayersMinus1));
        for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
            bits.Bits(0xFFFFFF, 24).Bits(0, 64);
            if (i % 2) bits.Bits(90, 8);
        }
        bits.Ue(0).Ue(chromaFormat);
        if (chromaFormat == 3) bits.Bit(0);
        bits.Ue(width).Ue(height);
        const bool windowed = window[0] || window[1] || window[2] || window[3];
        bits.Bit(windowed);
        if (windowed) {
            for (const uint32_t offset : window) bits.Ue(offset);
        }
        return bits.Ue(0).Ue(4).Unit();  // bit depths: the reader stops before them
    }
};

// The units behind start codes of four bytes, and of three where asked.
inline Bytes FrameOf(std::initializer_list<Bytes> units, bool shortStartCodes = false) {
    Bytes frame;
    for (const Bytes& unit : units) {
        // Leaving out the first byte turns 0 0 0 1 into 0 0 1.
        Append(frame, ByteSpan(kStartCode).subspan(shortStartCodes ? 1 : 0));
        Append(frame, unit);
    }
    return frame;
}
