#include "stream/talk/talk_login.h"

#include "core/strings.h"
#include "stream/http/device_errors.h"
#include "stream/http/legacy_login.h"
#include "stream/multipart/client_parts.h"
#include "stream/multipart/json_fields.h"

namespace {

constexpr char kTalkRequest[] =
    R"({"type":"request","seq":0,"params":{"method":"get","talk":{"mode":"half_duplex"}}})";
constexpr char kUploadRequest[] =
    R"({"type":"request","seq":0,"params":{"method":"get","upload":{"for":"usr_def_audio"}}})";
constexpr char kUploadStop[] = R"({"type":"request","seq":1,"params":{"method":"do","stop":"null"}})";
constexpr char kClosingBoundary[] = "----client-stream-boundary--\r\n";
constexpr std::string_view kResponseStart = R"({"type":"response")";
constexpr int32_t kUploadFailed = -1;

TalkLoginOutcome Failed(int32_t result, StreamErrorCode status = STREAM_ERR_NONE) { return {result, status}; }

std::string SpeakerRequest(const TalkLoginSettings& settings) {
    const char* path = settings.speakType == AUDIO_CODEC_G711A ? "/speaker/audio/wavpcmblock"
                                                               : "/speaker/audio/mpegmp2block";
    return Format(
        "POST %s HTTP/1.1\r\nHost: %s:%d\r\nContent-Type: "
        "multipart/x-mixed-replace;boundary=audio-boundary--\r\n"
        "Authorization: %s\r\n\r\n",
        path, settings.host.c_str(), settings.port, BasicAuthorization(settings.credentials).c_str());
}

std::string StreamHead(const TalkLoginSettings& settings) {
    return BuildStreamRequest({.host = settings.host, .port = settings.port}, "");
}

// The answer to a challenge names the credentials first and keeps no connection open.
std::string DigestStreamHead(const TalkLoginSettings& settings, const std::string& challengeLine) {
    const std::string authorization = DigestAuthorization(
        settings.credentials, ParseDigestChallenge(challengeLine), "POST", "/stream", DigestForm::Older);
    return Format(
        "POST /stream HTTP/1.1\r\nHost: %s:%d\r\nAuthorization: %s\r\n"
        "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n\r\n",
        settings.host.c_str(), settings.port, authorization.c_str());
}

// Sends the head and reads the code of the status line, such as "200".
SockError Ask(Connection& connection, const std::string& head, std::string& status) {
    if (const SockError error = connection.SendAll(head)) return error;
    std::string line;
    if (const SockError error = connection.ReadLine(line)) return error;
    status = StatusCodeOf(line);
    return SOCK_OK;
}

// Lines go by until the camera's JSON response, which stands on a line of its own.
SockError ReadResponseLine(Connection& connection, std::string& line) {
    for (;;) {
        if (const SockError error = connection.ReadLine(line, kMaxJsonPartLength)) return error;
        if (StartsWithNoCase(line, kResponseStart)) return SOCK_OK;
    }
}

// Sends the request part and waits for the response that names the session.
TalkLoginOutcome OpenTalkSession(Connection& connection, const std::string& requestPart) {
    if (!requestPart.empty()) {
        if (const SockError error = connection.SendAll(requestPart)) return Failed(error);
    }
    for (std::string line;;) {
        if (ReadResponseLine(connection, line) != SOCK_OK) return Failed(TALK_ERR_PROTOCOL);
        if (line.find("error_code") != line.npos) {
            if (const int32_t code = GetJsonNumber(line, "error_code"); code != 0) {
                return Failed(TALK_ERR_REFUSED, StreamErrorFromDeviceCode(code));
            }
        }
        if (line.find("session_id") != line.npos) {
            return {static_cast<int32_t>(requestPart.size()), STREAM_ERR_NONE,
                    GetJsonNumber(line, "session_id")};
        }
    }
}

// The headers of a refusal: a challenge is answered in head, and a camera that is not the
// configured cloud device ends the login.
SockError ReadRefusal(Connection& connection, const TalkLoginSettings& settings, std::string& head) {
    for (std::string line;;) {
        if (connection.ReadLine(line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.empty()) return SOCK_OK;
        if (StartsWithNoCase(line, "WWW-Authenticate: ")) {
            head = DigestStreamHead(settings, line);
        } else if (StartsWithNoCase(line, "Server: ")) {
            if (settings.cloud && NamesAnotherCamera(line, settings.cloudMac)) return SOCK_ERR_AUTH;
        }
    }
}

TalkLoginOutcome RefusedAfterHeaders(Connection& connection, int32_t result, StreamErrorCode status) {
    return SkipHeaders(connection) == SOCK_OK ? Failed(result, status) : Failed(TALK_ERR_PROTOCOL, status);
}

// The camera's error code, or kUploadFailed when no response came.
int32_t UploadResponse(Connection& connection, int32_t* sessionId = nullptr) {
    std::string line;
    if (ReadResponseLine(connection, line) != SOCK_OK) return kUploadFailed;
    if (sessionId) *sessionId = GetJsonNumber(line, "session_id");
    return GetJsonNumber(line, "error_code");
}

}  // namespace

TalkLoginOutcome TalkLogin(Connection& connection, const TalkLoginSettings& settings) {
    if (connection.Open() != SOCK_OK) return Failed(TALK_ERR_NO_SOCKET);
    const bool older = settings.authType == 0;
    const bool multipart = settings.authType == 1;
    std::string head = older ? SpeakerRequest(settings) : multipart ? StreamHead(settings) : "";
    const std::string requestPart = multipart ? BuildClientPart(kTalkRequest) : "";

    std::string status;
    if (const SockError error = Ask(connection, head, status)) return Failed(error);
    if (status == "200") return OpenTalkSession(connection, requestPart);
    if (!multipart) return Failed(TALK_ERR_AUTH, STREAM_ERR_AUTH);

    if (ReadRefusal(connection, settings, head) != SOCK_OK) return Failed(TALK_ERR_PROTOCOL);
    if (const SockError error = Ask(connection, head, status)) return Failed(error);
    if (status == "200") return OpenTalkSession(connection, requestPart);
    if (status == "429") return Failed(TALK_ERR_PROTOCOL, STREAM_ERR_LIMIT);
    if (status == "503") return RefusedAfterHeaders(connection, TALK_ERR_REFUSED, STREAM_ERR_UNAVAILABLE);
    return RefusedAfterHeaders(connection, TALK_ERR_AUTH, STREAM_ERR_AUTH);
}

int32_t UploadClip(Connection& connection, const std::string& host, uint16_t port, ByteSpan clip) {
    if (connection.Open() != SOCK_OK) return TALK_ERR_NO_SOCKET;
    std::string status;
    if (Ask(connection, BuildStreamRequest({.host = host, .port = port}, ""), status) != SOCK_OK)
        return kUploadFailed;
    // A camera that refuses sends no response to wait for, and the upload runs on the page's thread.
    if (status.starts_with('4') || status.starts_with('5')) return kUploadFailed;
    if (status == "200" && connection.SendAll(BuildClientPart(kUploadRequest)) != SOCK_OK)
        return kUploadFailed;
    int32_t sessionId = 0;
    if (const int32_t answer = UploadResponse(connection, &sessionId); answer != 0) return answer;

    for (size_t offset = 0; offset < clip.size(); offset += kUploadPartSize) {
        const ByteSpan piece = clip.subspan(offset, std::min(kUploadPartSize, clip.size() - offset));
        std::string part = MediaPartHead("audio/alaw", sessionId, piece.size()) + "\r\n";
        part.append(piece.begin(), piece.end());
        part += "\r\n";
        if (connection.SendAll(part) != SOCK_OK) return kUploadFailed;
    }

    if (connection.SendAll(BuildSessionPart(sessionId, kUploadStop)) != SOCK_OK) return kUploadFailed;
    if (const int32_t answer = UploadResponse(connection); answer != 0) return answer;
    return connection.SendAll(kClosingBoundary) == SOCK_OK ? 0 : kUploadFailed;
}
