#include "stream/multipart/stream_login.h"

#include "core/strings.h"
#include "stream/multipart/json_fields.h"
#include "stream/multipart/part_reader.h"

namespace {

constexpr char kUri[] = "/stream";
constexpr int32_t kOk = 200;
constexpr int32_t kUnauthorized = 401;

StreamOutcome Failed(SockError error, StreamErrorCode status) { return {error, status}; }

// Reads the headers of a 401: the last challenge wins. Empty when there is none.
SockError ReadChallenge(Connection& connection, std::string& challenge) {
    for (std::string line;;) {
        if (connection.ReadLine(line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.empty()) return SOCK_OK;
        if (StartsWithNoCase(line, "WWW-Authenticate:")) challenge = line;
    }
}

// Reads the headers of the 200, and derives the media key from each exchange that they hold.
SockError ReadAcceptance(Connection& connection, const StreamLoginSettings& settings, MediaKeyState& key) {
    for (std::string line;;) {
        if (connection.ReadLine(line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.empty()) return SOCK_OK;
        if (line.find("Key-Exchange") == line.npos) continue;
        if (const std::optional<std::string> value = GetHeaderValue(line, "Key-Exchange")) {
            ApplyKeyExchange(key, *value);
        }
        DeriveMediaKey(key, settings.originalPwd, settings.fallbackPwd);
    }
}

}  // namespace

std::optional<StatusLine> ParseStatusLine(std::string_view line) {
    constexpr std::string_view kVersion = "HTTP/1.0";
    if (!line.starts_with(kVersion)) return std::nullopt;
    std::string_view rest = line.substr(kVersion.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
    if (rest.empty() || rest[0] < '0' || rest[0] > '9') return std::nullopt;
    const int32_t code = ParseDecimal(line.substr(kVersion.size()));
    switch (code) {
    case 503: return StatusLine{code, STREAM_ERR_UNAVAILABLE};
    case 453: return StatusLine{code, STREAM_ERR_BANDWIDTH};
    case 429: return StatusLine{code, STREAM_ERR_LIMIT};
    default: return StatusLine{code, STREAM_ERR_NONE};
    }
}

StreamOutcome StreamLogin(Connection& connection, const StreamLoginSettings& settings, MediaKeyState& key) {
    std::string request = BuildStreamRequest(settings.head, "");
    for (bool answered = false;; answered = true) {
        if (const SockError error = connection.SendAll(request)) return Failed(error, STREAM_ERR_CONNECT);
        std::string line;
        if (const SockError error = connection.ReadLine(line)) return Failed(error, STREAM_ERR_CONNECT);
        const std::optional<StatusLine> status = ParseStatusLine(line);
        if (!status) return Failed(SOCK_ERR_PROTOCOL, STREAM_ERR_AUTH);

        if (status->code == kOk) {
            if (ReadAcceptance(connection, settings, key) != SOCK_OK) {
                return Failed(SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE);
            }
            return {SOCK_OK, STREAM_ERR_NONE};
        }
        if (status->code != kUnauthorized) {
            return Failed(SOCK_ERR_PROTOCOL,
                          status->status != STREAM_ERR_NONE ? status->status : STREAM_ERR_AUTH);
        }
        // The challenge is answered once: a second refusal is final.
        if (answered) return Failed(SOCK_ERR_AUTH, STREAM_ERR_AUTH);
        std::string challenge;
        if (ReadChallenge(connection, challenge) != SOCK_OK)
            return Failed(SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE);
        if (challenge.empty()) return Failed(SOCK_ERR_AUTH, STREAM_ERR_AUTH);
        request = BuildStreamRequest(
            settings.head, DigestAuthorization(settings.credentials, ParseDigestChallenge(challenge), "POST",
                                               kUri, DigestForm::Multipart));
    }
}

StreamAnswer RequestDownloadStream(Connection& connection, const std::string& requestPart) {
    if (const SockError error = connection.SendAll(requestPart)) return {Failed(error, STREAM_ERR_CONNECT)};
    PartHeader header;
    if (ReadPartHeader(connection, header) != SOCK_OK) return {Failed(SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE)};
    std::string json;
    if (const SockError error = ReadJsonBody(connection, header.contentLength, json)) {
        return {Failed(error, STREAM_ERR_DEVICE)};
    }
    if (!CheckJsonTypeSeq(json, "response", -1)) return {Failed(SOCK_ERR_JSON, STREAM_ERR_DEVICE)};
    if (const int32_t code = GetJsonNumber(json, "error_code"); code != 0) {
        return {Failed(SOCK_ERR_DEVICE, StreamErrorFromDeviceCode(code))};
    }
    const std::optional<std::string> sessionId = GetJsonValue(json, "session_id", 16);
    if (!sessionId) return {{SOCK_OK, STREAM_ERR_NONE}};
    const int32_t id = ParseDecimal(*sessionId);
    if (id < 0) return {Failed(SOCK_ERR_JSON, STREAM_ERR_DEVICE)};
    return {{id, STREAM_ERR_NONE}, id};
}

// A live view or a playback cannot tell its parts without the session.
StreamOutcome RequestStream(Connection& connection, const std::string& requestPart) {
    const StreamAnswer answer = RequestDownloadStream(connection, requestPart);
    if (answer.outcome.result >= 0 && !answer.sessionId) return Failed(SOCK_ERR_JSON, STREAM_ERR_DEVICE);
    return answer.outcome;
}
