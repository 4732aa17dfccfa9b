// The older playback login's request part and the camera's response to it.
#include <charconv>

#include "core/strings.h"
#include "stream/http/legacy_login.h"

namespace {

constexpr int kDataWindow = 40;
constexpr int kMediaTypeVideo = 1;
constexpr std::string_view kResponseOpening = R"({"type":"response")";

// The whole number after "name": in a JSON line, quoted or not.
std::optional<int32_t> JsonNumber(std::string_view line, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\":";
    const size_t at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = Trim(line.substr(at + key.size()));
    if (value.starts_with('"')) value.remove_prefix(1);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end == value.data()) return std::nullopt;
    return number;
}

}  // namespace

StreamErrorCode StatusOfDeviceError(int32_t errorCode) {
    switch (errorCode) {
    case -52408: return STREAM_ERR_BANDWIDTH;
    case -52407:
    case -52405: return STREAM_ERR_LIMIT;
    case -52406: return STREAM_ERR_UNAVAILABLE;
    default: return STREAM_ERR_DEVICE;
    }
}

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
        const std::optional<int32_t> errorCode = JsonNumber(line, "error_code");
        if (errorCode && *errorCode != 0) return {SOCK_ERR_DEVICE, StatusOfDeviceError(*errorCode)};
        const std::optional<int32_t> session = JsonNumber(line, "session_id");
        if (!session) return {SOCK_ERR_JSON, STREAM_ERR_DEVICE};
        return {sentBytes, STREAM_ERR_NONE, *session};
    }
}
