// The login of a multipart session, with its one Digest retry and the key exchange, and the
// request that opens the stream.
#pragma once

#include <optional>
#include <string>

#include "stream/http/device_errors.h"
#include "stream/http/digest.h"
#include "stream/multipart/client_parts.h"
#include "stream/multipart/media_key.h"
#include "stream/net/connection.h"
#include "vkcamera/messages.h"

struct StreamLoginSettings {
    StreamHeadSettings head;
    Credentials credentials;
    std::string originalPwd;  // the media key comes from one of these
    std::string fallbackPwd;
};

struct StreamOutcome {
    int32_t result;  // 0 or more on success (the session id of a request), else a SockError
    StreamErrorCode status;
};

// Only "HTTP/1.0" lines are understood. The code, and the session result that it alone gives:
// empty for a line without a code.
struct StatusLine {
    int32_t code;
    StreamErrorCode status;
};
std::optional<StatusLine> ParseStatusLine(std::string_view line);

// Logs in on the open connection, which then goes on with the session. A failure is never
// STREAM_ERR_NONE: no answer is STREAM_ERR_CONNECT, a refusal or an unexpected status
// STREAM_ERR_AUTH (or what a busy camera's status says), a broken answer STREAM_ERR_DEVICE.
StreamOutcome StreamLogin(Connection& connection, const StreamLoginSettings& settings, MediaKeyState& key);

// Sends the request part and reads the camera's response: its session id, or a failure as above,
// or the device's own error code.
StreamOutcome RequestStream(Connection& connection, const std::string& requestPart);

// The same for a download, whose response may name no session: the result is then SOCK_OK.
struct StreamAnswer {
    StreamOutcome outcome;
    std::optional<int32_t> sessionId;
};
StreamAnswer RequestDownloadStream(Connection& connection, const std::string& requestPart);
