#include "stream/multipart/aes.h"

extern "C" {
#include <libavutil/aes.h>
#include <libavutil/mem.h>
}

#include <algorithm>

namespace {

constexpr int32_t kKeyBits = 128;
constexpr int32_t kRounds = 10;

}  // namespace

void FreeAesContext(AVAES* context) { av_free(context); }

int32_t AesMakeKey(AesKeyInstance* key, std::span<const uint8_t, kAesBlockSize> material) {
    if (!key) return AES_ERR_KEY;
    key->direction = AES_DIR_NONE;
    key->schedule.Reset(av_aes_alloc());
    if (!key->schedule || av_aes_init(key->schedule.Get(), material.data(), kKeyBits, 1) != 0) {
        key->schedule.Reset();
        return AES_ERR_KEY;
    }
    key->direction = AES_DIR_DECRYPT;
    key->keyBits = kKeyBits;
    key->rounds = kRounds;
    return 1;
}

int32_t AesPadDecrypt(AesCipherInstance* cipher, const AesKeyInstance* key, ByteSpan input,
                      std::span<uint8_t> out) {
    if (!cipher || !key || key->direction != AES_DIR_DECRYPT || !key->schedule) return AES_ERR_STATE;
    if (input.empty()) return 0;
    if (input.size() % kAesBlockSize != 0) return AES_ERR_DATA;
    if (cipher->mode != AES_MODE_ECB && cipher->mode != AES_MODE_CBC) return AES_ERR_STATE;
    if (out.size() < input.size() || input.size() > INT32_MAX) return AES_ERR_STATE;

    const bool chained = cipher->mode == AES_MODE_CBC;
    uint8_t* const chain = chained ? cipher->chain.data() : nullptr;
    const int leading = static_cast<int>(input.size() / kAesBlockSize - 1);
    // libavutil reads each ciphertext block before it writes the plaintext, so in place is safe.
    if (leading > 0) av_aes_crypt(key->schedule.Get(), out.data(), input.data(), leading, chain, 1);
    AesBlock last;
    av_aes_crypt(key->schedule.Get(), last.data(), input.last<kAesBlockSize>().data(), 1, chain, 1);

    // The chained form always pads, a whole block at most; the unchained one may not pad at all.
    const size_t padding = last.back();
    if (chained ? padding < 1 || padding > kAesBlockSize : padding >= kAesBlockSize) return AES_ERR_DATA;
    if (!std::all_of(last.end() - padding, last.end(), [&](uint8_t byte) { return byte == padding; })) {
        return AES_ERR_DATA;
    }
    const size_t kept = kAesBlockSize - padding;
    std::copy_n(last.begin(), kept, out.begin() + static_cast<ptrdiff_t>(leading * kAesBlockSize));
    return static_cast<int32_t>(leading * kAesBlockSize + kept);
}
