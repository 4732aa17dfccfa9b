#include "stream/http/base64.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string_view WithoutSurroundings(std::string_view text) {
    constexpr std::string_view kTrailing = " \t\r\n-";
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    while (text.size() >= 4 && kTrailing.find(text.back()) != kTrailing.npos) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string Base64Encode(ByteSpan bytes) {
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - at);
        uint32_t group = 0;
        for (size_t i = 0; i < count; ++i) group |= uint32_t{bytes[at + i]} << (16 - 8 * i);
        for (size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=';
    }
    return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    text = WithoutSurroundings(text);
    if (text.size() % 4 != 0) return {};

    Bytes bytes;
    uint32_t bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t place = i % 4;
        if (text[i] == '=' && place >= 2) break;
        const size_t value = kAlphabet.find(text[i]);
        if (value == kAlphabet.npos) return {};
        bits = bits << 6 | static_cast<uint32_t>(value);
        if (place != 0) bytes.push_back(static_cast<uint8_t>(bits >> (6 - 2 * place)));
    }
    return bytes;
}
