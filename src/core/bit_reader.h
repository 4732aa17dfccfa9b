#pragma once

#include "core/bytes.h"

// Reads the most significant bit first. Past the end it reads zeros and remembers the failure, so a
// parser can run to its end and ask once.
class BitReader {
public:
    explicit BitReader(ByteSpan bytes) : m_bytes(bytes) {}

    bool Failed() const { return m_failed; }

    uint32_t GetBit();
    uint32_t GetBits(int count);  // at most 32
    void Skip(size_t count);

    // Exp-Golomb codes (ITU-T H.264, 9.1).
    uint32_t GetUe();
    uint32_t GetUe31();  // for values of at most 31; a larger one is a failure
    int32_t GetSe();

private:
    ByteSpan m_bytes;
    size_t m_position = 0;
    bool m_failed = false;
};
