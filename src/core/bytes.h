#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline bool StartsWith(ByteSpan bytes, ByteSpan prefix) { return AsText(bytes).starts_with(AsText(prefix)); }

inline void Append(Bytes& target, ByteSpan bytes) { target.insert(target.end(), bytes.begin(), bytes.end()); }

// The readers expect the caller to have checked that the value lies inside the bytes.
template <class T>
T ReadBigEndian(ByteSpan bytes, size_t offset) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value << 8 | bytes[offset + i]);
    return value;
}

template <class T>
T ReadLittleEndian(ByteSpan bytes, size_t offset) {
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | bytes[offset + i]);
    return value;
}

template <class T>
void AppendBigEndian(Bytes& target, T value) {
    for (size_t i = sizeof(T); i-- > 0;) target.push_back(static_cast<uint8_t>(value >> 8 * i));
}

template <class T>
void AppendLittleEndian(Bytes& target, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) target.push_back(static_cast<uint8_t>(value >> 8 * i));
}
