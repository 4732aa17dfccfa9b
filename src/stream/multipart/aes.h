// AES-128 decryption of the camera's encrypted media parts, with the PKCS#7 padding check.
#pragma once

#include <array>
#include <span>

#include "core/bytes.h"
#include "platform/handle.h"

struct AVAES;
void FreeAesContext(AVAES* context);

enum AesResult : int32_t {
    AES_ERR_KEY = -3,    // no key instance
    AES_ERR_STATE = -5,  // no cipher or key, a key not set up for decryption, an unknown mode, no room
    AES_ERR_DATA = -8,   // a length that is not whole blocks, or padding that does not check
};

enum AesMode : int32_t { AES_MODE_ECB = 1, AES_MODE_CBC = 2 };
enum AesDirection : int32_t { AES_DIR_NONE = 0, AES_DIR_DECRYPT = 1 };

inline constexpr size_t kAesBlockSize = 16;
using AesBlock = std::array<uint8_t, kAesBlockSize>;

struct AesKeyInstance {
    AesDirection direction = AES_DIR_NONE;
    int32_t keyBits = 0;
    int32_t rounds = 0;
    UniqueHandle<AVAES*, FreeAesContext> schedule;  // both round-key schedules
};

struct AesCipherInstance {
    AesMode mode = AES_MODE_CBC;
    AesBlock chain{};  // starts as the IV and follows the ciphertext block by block
};

// 1, or AES_ERR_KEY for a null instance (or no memory for the schedule).
int32_t AesMakeKey(AesKeyInstance* key, std::span<const uint8_t, kAesBlockSize> material);

// Decrypts the input and removes its padding. The plaintext length, 0 for no input, or an
// AesResult; on a failure no more than the blocks before the last are written. The output needs
// room for the whole input and may be the input itself.
int32_t AesPadDecrypt(AesCipherInstance* cipher, const AesKeyInstance* key, ByteSpan input,
                      std::span<uint8_t> out);
