#include "stream/multipart/media_key.h"

#include "stream/http/digest.h"

namespace {

// The text between the first double quote after the word and the next one.
void TakeQuoted(std::string_view value, std::string_view word, size_t limit, std::string& field) {
    const size_t at = value.find(word);
    if (at == value.npos) return;
    const size_t open = value.find('"', at + word.size());
    if (open == value.npos) return;
    const size_t close = value.find('"', open + 1);
    if (close == value.npos || close - open - 1 > limit) return;
    field = value.substr(open + 1, close - open - 1);
}

AesBlock Md5Block(const std::string& text) {
    const Md5Digest digest = Md5(text);
    AesBlock block;
    std::copy(digest.begin(), digest.end(), block.begin());
    return block;
}

}  // namespace

void MediaKeyState::BeginSession() {
    user = kFallbackKeyUser;
    nonce.clear();
    lacksFallbackPwd = false;
}

void ApplyKeyExchange(MediaKeyState& state, std::string_view value) {
    TakeQuoted(value, "username", kMaxKeyUserLength, state.user);
    TakeQuoted(value, "nonce", kMaxKeyNonceLength, state.nonce);
}

KeyDerivation DeriveMediaKey(MediaKeyState& state, std::string_view originalPwd,
                             std::string_view fallbackPwd) {
    if (state.nonce.empty()) return KEY_NO_NONCE;
    const bool fallback = state.user == kFallbackKeyUser;
    state.lacksFallbackPwd = fallback && fallbackPwd.empty();
    state.key = {};
    state.iv = {};
    if (state.lacksFallbackPwd) return KEY_NO_FALLBACK_PWD;
    const std::string_view password = fallback ? fallbackPwd : originalPwd;
    state.key = Md5Block(state.nonce + ":" + std::string(password));
    state.iv = Md5Block(state.user + ":" + state.nonce);
    return KEY_DERIVED;
}

int32_t DecryptMediaPart(const MediaKeyState& state, ByteSpan cipher, std::span<uint8_t> out) {
    AesKeyInstance key;
    if (const int32_t made = AesMakeKey(&key, state.key); made < 0) return made;
    AesCipherInstance chain{AES_MODE_CBC, state.iv};
    return AesPadDecrypt(&chain, &key, cipher, out);
}
