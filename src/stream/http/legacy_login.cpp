#include "stream/http/legacy_login.h"

#include "core/strings.h"

namespace {

constexpr size_t kIdentityLength = 17;

const char* ResolutionText(int32_t resolution) {
    switch (resolution) {
    case RESOLUTION_QVGA: return "qvga";
    case RESOLUTION_HD: return "hd";
    case RESOLUTION_THIRD: return "THIRD";
    default: return "vga";
    }
}

const char* StreamPath(VideoCodecType codec) {
    return codec == VIDEO_CODEC_MJPEG ? "/stream/video/mjpeg" : "/stream/video/h264";
}

constexpr char kPlaybackPath[] = "/stream";
constexpr char kPlaybackBody[] =
    "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n";

const char* RequestPath(const LegacyLoginSettings& settings) {
    return settings.playback ? kPlaybackPath : StreamPath(settings.codec);
}

// authorization: the whole value of the Authorization line, or empty for none.
std::string BuildRequest(const LegacyLoginSettings& settings, const std::string& authorization) {
    std::string request =
        settings.playback
            ? Format("POST %s HTTP/1.1\r\nHost: %s:%d\r\n", kPlaybackPath, settings.host.c_str(),
                     settings.port)
            : Format("GET %s?resolution=%s HTTP/1.1\r\nHost: %s:%d\r\n", StreamPath(settings.codec),
                     ResolutionText(settings.resolution), settings.host.c_str(), settings.port);
    if (!authorization.empty()) request += "Authorization: " + authorization + "\r\n";
    // The playback request keeps its connection for the answer to a challenge.
    if (settings.playback && authorization.empty()) request += "Connection: keep-alive\r\n";
    if (settings.playback) request += kPlaybackBody;
    if (!settings.clientModel.empty()) {
        request += Format("X-Client-Model: %s\r\nX-Client-UUID: 00000000-0000-0000-0000-%s\r\n",
                          settings.clientModel.c_str(), settings.clientMac.c_str());
    }
    return request + "\r\n";
}

std::string FirstRequest(const LegacyLoginSettings& settings) {
    switch (settings.authType) {
    case AUTH_BASIC: return BuildRequest(settings, BasicAuthorization(settings.credentials));
    case AUTH_DIGEST: return BuildRequest(settings, "");
    default: return "";
    }
}

}  // namespace

std::optional<std::string> CameraIdentity(std::string_view line) {
    const size_t product = line.find("Streamd");
    if (product == std::string_view::npos) return std::nullopt;
    const size_t comma = line.find(',', product);
    if (comma == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(comma + 1, kIdentityLength));
}

// A camera that leaves its identity empty is not the one configured either.
bool NamesAnotherCamera(std::string_view serverLine, std::string_view cloudMac) {
    const std::optional<std::string> identity = CameraIdentity(serverLine);
    return identity && !EqualsNoCase(*identity, cloudMac);
}

namespace {

struct Exchange {
    SockError error = SOCK_OK;
    std::string status;
};

// Sends the request on the open connection and reads the code of its answer.
Exchange Ask(Connection& connection, const std::string& request) {
    if (const SockError error = connection.SendAll(request)) return {error};
    std::string line;
    if (const SockError error = connection.ReadLine(line)) return {error};
    return {SOCK_OK, std::string(StatusCodeOf(line))};
}

// Reads the headers of a 401: the Digest answer goes into request, and a camera that is not the
// configured cloud device is refused.
SockError ReadChallenge(Connection& connection, const LegacyLoginSettings& settings, std::string& request) {
    for (std::string line;;) {
        if (connection.ReadLine(line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.empty()) return SOCK_OK;
        if (StartsWithNoCase(line, "WWW-Authenticate: ")) {
            const DigestChallenge challenge = ParseDigestChallenge(line);
            const char* method = settings.playback ? "POST" : "GET";
            request = BuildRequest(settings, DigestAuthorization(settings.credentials, challenge, method,
                                                                 RequestPath(settings), DigestForm::Older));
        } else if (StartsWithNoCase(line, "Server: ") && settings.cloud) {
            if (NamesAnotherCamera(line, settings.cloudMac)) return SOCK_ERR_AUTH;
        }
    }
}

LoginOutcome Accepted(Connection& connection, const LegacyLoginSettings& settings, const std::string& request,
                      StreamErrorCode status, SockError refusal) {
    if (SkipHeaders(connection) != SOCK_OK) {
        return {SOCK_ERR_PROTOCOL, refusal != SOCK_OK ? status : STREAM_ERR_CONNECT};
    }
    if (refusal != SOCK_OK) return {refusal, status};
    const auto sent = static_cast<int32_t>(request.size());
    if (settings.playback) return RequestLegacyPlayback(connection, *settings.playback, sent);
    return {sent, STREAM_ERR_NONE};
}

}  // namespace

std::string_view StatusCodeOf(std::string_view statusLine) {
    constexpr size_t kCodeOffset = 9;
    return statusLine.size() >= kCodeOffset + 3 ? statusLine.substr(kCodeOffset, 3) : std::string_view();
}

SockError SkipHeaders(Connection& connection) {
    for (std::string line;;) {
        if (const SockError error = connection.ReadLine(line)) return error;
        if (line.empty()) return SOCK_OK;
    }
}

// A failure never passes as success: no answer or a broken connection is a connection failure,
// a refusal or a camera that is not the one configured an authentication failure.
LoginOutcome LegacyLogin(Connection& connection, const LegacyLoginSettings& settings) {
    if (connection.Open() != SOCK_OK) return {SOCK_ERR_CLOSED, STREAM_ERR_CONNECT};
    std::string request = FirstRequest(settings);
    Exchange answer = Ask(connection, request);
    if (answer.error) return {answer.error, STREAM_ERR_CONNECT};
    if (answer.status == "200") return Accepted(connection, settings, request, STREAM_ERR_NONE, SOCK_OK);
    if (answer.status == "401") {
        if (settings.authType == AUTH_BASIC) return {SOCK_ERR_AUTH, STREAM_ERR_AUTH};
        if (const SockError error = ReadChallenge(connection, settings, request)) {
            return {SOCK_ERR_PROTOCOL, error == SOCK_ERR_AUTH ? STREAM_ERR_AUTH : STREAM_ERR_CONNECT};
        }
    }

    // Any other answer is asked again on a new connection, as the camera may have been busy; the
    // playback request asks on the same one.
    if (settings.playback) {
        if (answer.status != "401" && SkipHeaders(connection) != SOCK_OK)
            return {SOCK_ERR_PROTOCOL, STREAM_ERR_CONNECT};
    } else if (connection.Open() != SOCK_OK) {
        return {SOCK_ERR_CLOSED, STREAM_ERR_CONNECT};
    }
    answer = Ask(connection, request);
    if (answer.error) return {answer.error, STREAM_ERR_CONNECT};
    if (answer.status == "200") return Accepted(connection, settings, request, STREAM_ERR_NONE, SOCK_OK);
    if (answer.status == "503")
        return Accepted(connection, settings, request, STREAM_ERR_UNAVAILABLE, SOCK_ERR_DEVICE);
    if (answer.status == "453") return {SOCK_ERR_PROTOCOL, STREAM_ERR_BANDWIDTH};
    if (answer.status == "429") return {SOCK_ERR_PROTOCOL, STREAM_ERR_LIMIT};
    return Accepted(connection, settings, request, STREAM_ERR_AUTH, SOCK_ERR_AUTH);
}
