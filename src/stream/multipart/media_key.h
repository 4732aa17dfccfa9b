// The media key of a multipart session: announced in the login's "Key-Exchange" header and
// derived with MD5 from a password.
#pragma once

#include <string>

#include "stream/multipart/aes.h"

// The user name that asks for the fallback password.
inline constexpr char kFallbackKeyUser[] = "none";
inline constexpr size_t kMaxKeyUserLength = 64;
inline constexpr size_t kMaxKeyNonceLength = 127;

enum KeyDerivation : int32_t {
    KEY_DERIVED = 0,
    KEY_NO_NONCE = -1,         // key and IV unchanged
    KEY_NO_FALLBACK_PWD = -2,  // the camera asked for the fallback password, and none is set
};

struct MediaKeyState {
    std::string user = kFallbackKeyUser;
    std::string nonce;
    AesBlock key{};
    AesBlock iv{};
    // The last derivation needed the fallback password and had none: encrypted parts cannot be read.
    bool lacksFallbackPwd = false;

    // The key and IV of an earlier session stay until a new exchange replaces them.
    void BeginSession();
};

// Takes the user name and nonce that the value names; a value without both quotes, or longer than
// its field, leaves that field as it was.
void ApplyKeyExchange(MediaKeyState& state, std::string_view value);

// The fallback password serves when the user is exactly "none"; the IV always uses the user.
KeyDerivation DeriveMediaKey(MediaKeyState& state, std::string_view originalPwd,
                             std::string_view fallbackPwd);

// A part is a message of its own: the key schedule and the IV are set up afresh. The plaintext
// length or an AesResult.
int32_t DecryptMediaPart(const MediaKeyState& state, ByteSpan cipher, std::span<uint8_t> out);
