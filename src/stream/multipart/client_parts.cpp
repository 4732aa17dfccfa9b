#include "stream/multipart/client_parts.h"

#include "core/strings.h"

namespace {

constexpr char kSessionPart[] =
    "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
    "X-Session-Id: %d\r\n\r\n%s\r\n";

int Length(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

std::string BuildStreamRequest(const StreamHeadSettings& settings, const std::string& authorization) {
    std::string extra;
    if (!settings.clientModel.empty()) {
        extra = Format("X-Client-Model: %s\r\nX-Client-UUID: 00000000-0000-0000-0000-%s\r\n",
                       settings.clientModel.c_str(), settings.clientMac.c_str());
    }
    if (!authorization.empty()) extra += "Authorization: " + authorization + "\r\n";
    return Format(
        "POST /stream HTTP/1.1\r\nHost: %s:%d\r\nConnection: keep-alive\r\n"
        "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n%s\r\n",
        settings.host.c_str(), settings.port, extra.c_str());
}

std::string BuildSessionPart(int32_t sessionId, const std::string& json) {
    return Format(kSessionPart, Length(json), sessionId, json.c_str());
}

std::string MediaPartHead(const char* contentType, int32_t sessionId, size_t length) {
    return Format(
        "----client-stream-boundary--\r\nContent-Type: %s\r\nX-Session-Id: %d\r\nContent-Length: %d\r\n",
        contentType, sessionId, static_cast<int>(length));
}

std::string BuildClientPart(const std::string& json, int32_t windowSize) {
    const std::string window = windowSize > 0 ? Format("X-Data-Window-Size: %d\r\n", windowSize) : "";
    return Format("----client-stream-boundary--\r\nContent-Type: %s\r\nContent-Length: %d\r\n%s\r\n%s\r\n",
                  "application/json", Length(json), window.c_str(), json.c_str());
}

std::string PreviewRequestJson(int32_t channel, int32_t resolution) {
    const char* text = resolution == RESOLUTION_VGA ? "VGA" : resolution == RESOLUTION_HD ? "HD" : "THIRD";
    // The blanks and the comma before the closing braces are what the cameras expect.
    return Format(
        "{\"type\":\"request\",\"seq\":%d,\"params\":{\"method\":\"get\", \"preview\":{\"channels\":[%d], "
        "\"resolutions\":[\"%s\"],}}}",
        1, channel, text);
}

std::string PlaybackRequestJson(const PlaybackRequest& request) {
    return Format(
        "{\"type\":\"request\",\"seq\":%d,\"params\":{\"method\":\"get\",\"playback\":{\"client_id\":%d,"
        "\"channels\":[%d],\"start_time\":\"%d\",\"event_type\":[%s],\"media_type\":%d,\"scale\":\"%s\"}}}",
        1, request.clientId, 0, request.startTime, request.eventTypes.c_str(), 1, request.scale.c_str());
}

std::string PlaySeekPart(int32_t sessionId, int32_t startTime, const std::string& scale) {
    const std::string json = Format(
        "{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"do\",\"play\":{\"start_time\":\"%d\","
        "\"scale\":\"%s\"}}}",
        startTime, scale.c_str());
    return BuildSessionPart(sessionId, json);
}

std::string PlayScalePart(int32_t sessionId, const std::string& scale) {
    const std::string json = Format(
        "{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"do\",\"play\":{\"scale\":\"%s\"}}}",
        scale.c_str());
    return BuildSessionPart(sessionId, json);
}

std::string SequenceAckPart(int32_t sessionId, int64_t received) {
    const std::string json = "{\"type\":\"notification\",\"params\":{\"event_type\":\"stream_sequence\"}}";
    return Format(
        "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
        "X-Session-Id: %d\r\nX-Data-Received: %lld\r\n\r\n%s\r\n",
        Length(json), sessionId, static_cast<long long>(received), json.c_str());
}
