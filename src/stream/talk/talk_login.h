// The login of a talk session, and the clip upload, on the camera's multipart stream interface.
#pragma once

#include <string>

#include "stream/http/digest.h"
#include "stream/net/connection.h"
#include "vkcamera/messages.h"

struct TalkLoginSettings {
    std::string host;  // as the Host line names it
    uint16_t port = 0;
    // AUTH_BASIC: the older speaker interface, which takes Basic credentials at once and no
    // request; AUTH_DIGEST: the multipart interface, with one Digest retry.
    int32_t authType = 1;
    int32_t speakType = 6;  // on the older interface, AUDIO_CODEC_G711A asks for the PCM block path
    Credentials credentials;
    bool cloud = false;
    std::string cloudMac;  // with cloud, the identity that the camera's "Server:" line must name
};

// What a talk login or a clip upload gets.
enum TalkResult : int32_t {
    TALK_ERR_NO_SOCKET = -2,
    TALK_ERR_REFUSED = -995,  // the camera is busy or gave an error code
    TALK_ERR_AUTH = -996,
    TALK_ERR_PROTOCOL = -999,
};

struct TalkLoginOutcome {
    // The bytes of the request part that was sent (0 on the older interface), or a failure: a
    // TalkResult or the SockError of a send.
    int32_t result = 0;
    StreamErrorCode status = STREAM_ERR_NONE;  // what a refusal means for the session
    int32_t sessionId = 0;                     // that every audio part names
};

// Opens the connection again and logs in. On success the connection goes on with the audio parts.
TalkLoginOutcome TalkLogin(Connection& connection, const TalkLoginSettings& settings);

// Sends a clip of A-law bytes in parts of at most this size, without credentials. 0 on success,
// -1 when a send or a read fails, TALK_ERR_NO_SOCKET, or the camera's non-zero error code as it came.
inline constexpr size_t kUploadPartSize = 1024;
int32_t UploadClip(Connection& connection, const std::string& host, uint16_t port, ByteSpan clip);
