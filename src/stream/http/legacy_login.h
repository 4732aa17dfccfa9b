// The camera's older stream: one GET answered by an endless MPEG-TS byte stream.
#pragma once

#include <optional>
#include <string>

#include "stream/http/digest.h"
#include "stream/net/connection.h"
#include "vkcamera/messages.h"
#include "vkcamera/values.h"

enum AuthType : int32_t { AUTH_BASIC = 0, AUTH_DIGEST = 1 };

// The older form of the playback login. The playback object takes the multipart session instead,
// so nothing selects it.
struct LegacyPlayback {
    int32_t clientId = 0;
    int32_t startTime = 0;
    std::string eventTypes;  // the items of a JSON list, such as 1,2
    std::string scale = "1/1";
};

struct LegacyLoginSettings {
    std::string host;  // as the Host line names it
    uint16_t port = 0;
    VideoCodecType codec = VIDEO_CODEC_H264;
    int32_t resolution = RESOLUTION_VGA;
    int32_t authType = AUTH_DIGEST;  // Basic at once, or nothing and Digest after a 401
    Credentials credentials;
    std::string clientModel;  // empty: the request names no client
    std::string clientMac;    // twelve hexadecimal digits
    bool cloud = false;
    std::string cloudMac;  // with cloud, the identity that the camera's "Server:" line must name
    std::optional<LegacyPlayback> playback;
};

struct LoginOutcome {
    int32_t result;  // the bytes of the request that was answered with 200, or a SockError
    StreamErrorCode status;
    int32_t sessionId = -1;  // of a playback login
};

// Opens the connection (a second one after any answer but 200) and logs in. On success the
// connection goes on with the stream.
LoginOutcome LegacyLogin(Connection& connection, const LegacyLoginSettings& settings);

// The identity that follows "Streamd" and a comma in a "Server:" line, at most 17 characters;
// nothing when the line has no such place. The place may hold an empty identity.
std::optional<std::string> CameraIdentity(std::string_view serverLine);

// True when the "Server:" line names a camera other than the cloud device's, whose letters may be
// of either case.
bool NamesAnotherCamera(std::string_view serverLine, std::string_view cloudMac);

// The part of a status line that holds the code, such as "200"; empty for a line too short.
std::string_view StatusCodeOf(std::string_view statusLine);

// Reads header lines up to the empty one.
SockError SkipHeaders(Connection& connection);

// After the playback login's 200: the request part, and the session of the camera's response.
LoginOutcome RequestLegacyPlayback(Connection& connection, const LegacyPlayback& playback, int32_t sentBytes);
