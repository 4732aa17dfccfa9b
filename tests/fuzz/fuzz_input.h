// Cuts the fuzzer's bytes into the values and pieces of one case. Past the end every read gives
// zero or an empty piece, so that any input is a case.
#pragma once

#include <string_view>

#include "core/bytes.h"

class FuzzInput {
public:
    explicit FuzzInput(ByteSpan bytes) : m_rest(bytes) {}

    bool Empty() const { return m_rest.empty(); }

    uint8_t Byte() { return m_rest.empty() ? 0 : Take(1)[0]; }
    uint16_t Number16() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
    uint32_t Number32() { return static_cast<uint32_t>(Number16()) << 16 | Number16(); }

    // A length of two bytes, then as many of the bytes as there are.
    ByteSpan Piece() { return Take(Number16()); }
    std::string_view TextPiece() { return AsText(Piece()); }

    ByteSpan Rest() { return Take(m_rest.size()); }

private:
    ByteSpan Take(size_t count) {
        const ByteSpan taken = m_rest.first(std::min(count, m_rest.size()));
        m_rest = m_rest.subspan(taken.size());
        return taken;
    }

    ByteSpan m_rest;
};
