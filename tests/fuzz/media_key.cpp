// The key exchange of a multipart login and the decryption of the media parts that follow it.
#include "stream/multipart/media_key.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(media_key) {
    FuzzInput input(bytes);
    const uint8_t choices = input.Byte();
    MediaKeyState key;
    key.BeginSession();
    ApplyKeyExchange(key, input.TextPiece());
    DeriveMediaKey(key, "secret", choices & 1 ? "fallback" : "");
    const ByteSpan cipher = input.Rest();
    Bytes plain(cipher.size());
    const int32_t length = DecryptMediaPart(key, cipher, plain);
    FUZZ_CHECK(length <= static_cast<int32_t>(cipher.size()));
}
