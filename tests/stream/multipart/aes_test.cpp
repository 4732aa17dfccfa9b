#include "stream/multipart/aes.h"

extern "C" {
#include <libavutil/aes.h>
}

#include <gtest/gtest.h>

#include "stream/multipart/media_key.h"
#include "stream/multipart/multipart_fixtures.h"

namespace {

const Bytes kKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kIv = FromHex("000102030405060708090a0b0c0d0e0f");

// CBC without padding: the tests choose their own last blocks, broken ones included.
Bytes Encrypt(ByteSpan plain, bool chained = true) {
    UniqueHandle<AVAES*, FreeAesContext> aes(av_aes_alloc());
    av_aes_init(aes.Get(), kKey.data(), 128, 0);
    Bytes iv = kIv;
    Bytes cipher(plain.size());
    av_aes_crypt(aes.Get(), cipher.data(), plain.data(), static_cast<int>(plain.size() / 16),
                 chained ? iv.data() : nullptr, 0);
    return cipher;
}

AesKeyInstance MadeKey() {
    AesKeyInstance key;
    EXPECT_EQ(AesMakeKey(&key, std::span<const uint8_t, 16>(kKey.data(), 16)), 1);
    return key;
}

int32_t Decrypt(ByteSpan cipher, Bytes& out, AesMode mode = AES_MODE_CBC) {
    AesKeyInstance key = MadeKey();
    AesCipherInstance chain{mode, {}};
    std::copy(kIv.begin(), kIv.end(), chain.chain.begin());
    out.assign(cipher.size(), 0xEE);
    return AesPadDecrypt(&chain, &key, cipher, out);
}

TEST(Aes, DecryptsTheStandardsVectorAndRemovesItsPadding) {
    Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    Bytes padded = plain;
    padded.resize(plain.size() + 16, 16);
    const Bytes cipher = Encrypt(padded);
    // The first block is that of NIST SP 800-38A, F.2.1: the test's own encryption is sound.
    ASSERT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), FromHex("7649abac8119b246cee98e9b12e9197d"));

    Bytes out;
    ASSERT_EQ(Decrypt(cipher, out), 64);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 64), plain);

    // In place, as a whole part is decrypted.
    AesKeyInstance key = MadeKey();
    AesCipherInstance chain{AES_MODE_CBC, {}};
    std::copy(kIv.begin(), kIv.end(), chain.chain.begin());
    Bytes same = cipher;
    ASSERT_EQ(AesPadDecrypt(&chain, &key, same, same), 64);
    EXPECT_EQ(Bytes(same.begin(), same.begin() + 64), plain);
}

TEST(Aes, ThePaddingMustCheck) {
    struct Case {
        const char* what;
        Bytes lastBlock;
        int32_t result;
    };
    Bytes mixed(16, 4);
    mixed[13] = 3;
    Bytes short5(16, 'x');
    std::fill(short5.end() - 5, short5.end(), 5);
    const Case cases[] = {
        {"padding 0", Bytes(16, 0), AES_ERR_DATA},
        {"padding 17", Bytes(16, 17), AES_ERR_DATA},
        {"padding bytes differ", mixed, AES_ERR_DATA},
        {"padding 5", short5, 16 + 11},
        {"padding 16", Bytes(16, 16), 16},
    };
    for (const Case& each : cases) {
        Bytes plain(16, 'a');
        Append(plain, each.lastBlock);
        Bytes out;
        EXPECT_EQ(Decrypt(Encrypt(plain), out), each.result) << each.what;
        if (each.result > 0) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + each.result),
                      Bytes(plain.begin(), plain.begin() + each.result))
                << each.what;
        }
    }
}

TEST(Aes, RefusesWhatItCannotDecrypt) {
    Bytes out;
    EXPECT_EQ(Decrypt(Bytes(33, 1), out), AES_ERR_DATA);
    EXPECT_EQ(out, Bytes(33, 0xEE)) << "nothing is written";
    EXPECT_EQ(Decrypt({}, out), 0);
    EXPECT_EQ(Decrypt(Bytes(16, 1), out, static_cast<AesMode>(3)), AES_ERR_STATE);

    AesKeyInstance unmade;
    AesCipherInstance chain;
    Bytes room(16);
    EXPECT_EQ(AesPadDecrypt(&chain, &unmade, Bytes(16), room), AES_ERR_STATE);
    AesKeyInstance key = MadeKey();
    EXPECT_EQ(AesPadDecrypt(nullptr, &key, Bytes(16), room), AES_ERR_STATE);
    EXPECT_EQ(AesPadDecrypt(&chain, nullptr, Bytes(16), room), AES_ERR_STATE);
    EXPECT_EQ(AesPadDecrypt(&chain, &key, Bytes(32), room), AES_ERR_STATE) << "no room";
    EXPECT_EQ(AesMakeKey(nullptr, std::span<const uint8_t, 16>(kKey.data(), 16)), AES_ERR_KEY);
}

TEST(Aes, TheUnchainedModeMayLeaveTheLastBlockUnpadded) {
    Bytes plain(32, 'b');
    plain.back() = 0;
    Bytes out;
    EXPECT_EQ(Decrypt(Encrypt(plain, false), out, AES_MODE_ECB), 32);
    plain.back() = 16;
    EXPECT_EQ(Decrypt(Encrypt(plain, false), out, AES_MODE_ECB), AES_ERR_DATA);
}

// The camera's own encryption of "a media part of the camera", nonce 5f1c0e7ab3d94268.
TEST(MediaKey, TheKeyExchangeNamesThePasswordAndTheIv) {
    struct Case {
        const char* value;
        const char* user;
        const char* cipher;
    };
    constexpr char kByFallback[] = "5033b9e58f566ba0efa4e3b22a646607d188b032ea1230d70255a3411092b35a";
    const Case cases[] = {
        {R"(username="none" nonce="5f1c0e7ab3d94268")", "none", kByFallback},
        {R"(nonce="5f1c0e7ab3d94268")", "none", kByFallback},
        {R"(username="operator", nonce="5f1c0e7ab3d94268")", "operator",
         "6467201ef369be3d40ab89e636f928778d1f1c08786c8c65cb67796182e3d952"},
    };
    for (const Case& each : cases) {
        MediaKeyState state;
        state.BeginSession();
        ApplyKeyExchange(state, each.value);
        EXPECT_EQ(state.user, each.user);
        ASSERT_EQ(DeriveMediaKey(state, "test-original", "TST000000000000"), KEY_DERIVED) << each.value;
        const Bytes cipher = FromHex(each.cipher);
        Bytes out(cipher.size());
        const int32_t length = DecryptMediaPart(state, cipher, out);
        ASSERT_GT(length, 0) << each.value;
        EXPECT_EQ(AsText(ByteSpan(out).first(static_cast<size_t>(length))), "a media part of the camera");
    }
}

TEST(MediaKey, OverLongOrUnquotedValuesAndAMissingFallbackDeriveNothing) {
    MediaKeyState state;
    state.key.fill(7);
    ApplyKeyExchange(state,
                     "username=\"" + std::string(65, 'u') + "\" nonce=\"" + std::string(128, 'n') + "\"");
    EXPECT_EQ(state.user, "none");
    EXPECT_EQ(state.nonce, "");
    ApplyKeyExchange(state, R"(username="op nonce=abc)");
    EXPECT_EQ(state.user, "none");
    EXPECT_EQ(DeriveMediaKey(state, "pw", "fallback"), KEY_NO_NONCE);
    EXPECT_EQ(state.key[0], 7) << "an earlier key stays";

    ApplyKeyExchange(state,
                     "username=\"" + std::string(64, 'u') + "\" nonce=\"" + std::string(127, 'n') + "\"");
    EXPECT_EQ(state.user.size(), 64u);
    EXPECT_EQ(state.nonce.size(), 127u);

    ApplyKeyExchange(state, R"(username="none")");
    EXPECT_EQ(DeriveMediaKey(state, "pw", ""), KEY_NO_FALLBACK_PWD);
    EXPECT_TRUE(state.lacksFallbackPwd);
    state.BeginSession();
    EXPECT_FALSE(state.lacksFallbackPwd);
}

}  // namespace
