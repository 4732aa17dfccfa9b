#include "core/bit_reader.h"

uint32_t BitReader::GetBit() {
    const size_t position = m_position;
    Skip(1);
    return m_position == position ? 0 : m_bytes[position / 8] >> (7 - position % 8) & 1;
}

uint32_t BitReader::GetBits(int count) {
    uint32_t value = 0;
    while (count-- > 0) value = value << 1 | GetBit();
    return value;
}

void BitReader::Skip(size_t count) {
    const size_t left = m_bytes.size() * 8 - m_position;
    m_failed |= count > left;
    m_position += std::min(count, left);
}

uint32_t BitReader::GetUe() {
    int zeros = 0;
    while (!GetBit()) {
        if (++zeros == 32) {
            m_failed = true;
            return 0;
        }
    }
    return (1u << zeros) - 1 + GetBits(zeros);
}

uint32_t BitReader::GetUe31() {
    const uint32_t value = GetUe();
    m_failed |= value > 31;
    return std::min(value, 31u);
}

int32_t BitReader::GetSe() {
    const uint32_t code = GetUe();
    const auto half = static_cast<int32_t>(code / 2);
    return code % 2 ? half + 1 : -half;
}
