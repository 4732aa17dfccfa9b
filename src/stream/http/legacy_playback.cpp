// The older playback login's request part and the camera's response to it.
#include "core/strings.h"
#include "stream/http/device_errors.h"
#include "stream/http/legacy_login.h"
#include "stream/multipart/json_fields.h"

namespace {

constexpr int kDataWindow = 40;
constexpr int kMediaTypeVideo = 1;
constexpr std::string_view kResponseOpening = R"({"type":"response")";

}  // namespace

LoginOutcome RequestLegacyPlayback(Connection& connection, const LegacyPlayback& playback,
                                   int32_t sentBytes) {
    const std::string json = Format(
        R"({"type":"request","seq":"1","params":{"method":"get","playback":{"client_id":%d,"channels":[%d],)"
        R"("start_time":"%ld","event_type":[%s],"media_type":%d,"scale":"%s"}}})",
        playback.clientId, 0, static_cast<long>(playback.startTime), playback.eventTypes.c_str(),
        kMediaTypeVideo, playback.scale.c_str());
    const std::string part = Format(
        "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
        "X-Data-Window-Size: %d\r\n\r\n%s\r\n",
        static_cast<int>(json.size()), kDataWindow, json.c_str());
    if (const SockError error = connection.SendAll(part)) return {error, STREAM_ERR_CONNECT};

    for (std::string line;;) {
        if (connection.ReadLine(line, kMaxLineLength * 8) != SOCK_OK)
            return {SOCK_ERR_PROTOCOL, STREAM_ERR_CONNECT};
        if (!line.starts_with(kResponseOpening)) continue;
        if (const int32_t errorCode = GetJsonNumber(line, "error_code"); errorCode != 0) {
            return {SOCK_ERR_DEVICE, StreamErrorFromDeviceCode(errorCode)};
        }
        if (!GetJsonValue(line, "session_id", kMaxJsonPartLength)) return {SOCK_ERR_JSON, STREAM_ERR_DEVICE};
        return {sentBytes, STREAM_ERR_NONE, GetJsonNumber(line, "session_id")};
    }
}
