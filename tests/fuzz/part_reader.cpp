// The camera's parts in a multipart session: boundaries, part headers, JSON bodies and media
// bodies, decrypted where marked.
#include "stream/multipart/part_reader.h"
#include "fuzz/fuzz_target.h"
#include "stream/multipart/json_fields.h"
#include "stream/scripted_connection.h"

FUZZ_TARGET(part_reader) {
    MediaKeyState key;
    ApplyKeyExchange(key, R"(username="admin" nonce="5f2a")");
    DeriveMediaKey(key, "secret", "");
    ScriptedConnection connection({std::string(AsText(bytes))});
    if (connection.Open() != SOCK_OK) return;
    Bytes cipher(4096), body(4096);
    for (PartHeader header; ReadPartHeader(connection, header) == SOCK_OK; header = {}) {
        // The sessions end at a part without a length.
        if (header.contentLength < 0) return;
        if (header.contentType == PART_JSON) {
            std::string json;
            if (ReadJsonBody(connection, header.contentLength, json) == SOCK_OK) ReadDeviceNews(json);
            continue;
        }
        const int32_t length =
            ReadPartBody(connection, header.contentLength, header.encrypted != 0, key, cipher, body);
        FUZZ_CHECK(length <= header.contentLength);
        if (length < 0 && length != AES_ERR_DATA) return;
    }
}
