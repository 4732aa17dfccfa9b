#include "stream/rtsp/sdp.h"

#include <charconv>

#include "core/strings.h"
#include "stream/http/base64.h"

namespace {

// Each one costs two sockets.
constexpr size_t kMaxMedia = 16;
constexpr uint32_t kVideoClockRate = 90'000;
constexpr uint32_t kAudioClockRate = 8'000;

struct StaticPayloadType {
    int number;
    std::string_view codec;
    uint32_t clockRate;
};

// RFC 3551, and the number that G.726 had before it.
constexpr StaticPayloadType kStaticPayloadTypes[] = {
    {0, "PCMU", 8000},   {2, "G726-32", 8000}, {3, "GSM", 8000},    {4, "G723", 8000},   {5, "DVI4", 8000},
    {6, "DVI4", 16000},  {7, "LPC", 8000},     {8, "PCMA", 8000},   {9, "G722", 8000},   {10, "L16", 44100},
    {11, "L16", 44100},  {12, "QCELP", 8000},  {14, "MPA", 90000},  {15, "G728", 8000},  {16, "DVI4", 11025},
    {17, "DVI4", 22050}, {18, "G729", 8000},   {25, "CELB", 90000}, {26, "JPEG", 90000}, {28, "NV", 90000},
    {31, "H261", 90000}, {32, "MPV", 90000},   {33, "MP2T", 90000}, {34, "H263", 90000},
};

std::string_view TakeWord(std::string_view& text) {
    text = Trim(text);
    return TakeUntil(text, ' ');
}

std::string InCapitals(std::string_view text) {
    std::string capitals(text);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return capitals;
}

// "video 0 RTP/AVP 96"
MediaDescription ParseMediaLine(std::string_view value) {
    MediaDescription media;
    media.medium = TakeWord(value);
    media.port = static_cast<uint16_t>(ParseDecimal(TakeWord(value)));
    media.protocol = TakeWord(value);
    media.payloadType = ParseDecimal(value);
    media.clockRate = media.IsAudio() ? kAudioClockRate : kVideoClockRate;

    const auto known = std::ranges::find(kStaticPayloadTypes, media.payloadType, &StaticPayloadType::number);
    if (known != std::end(kStaticPayloadTypes)) {
        media.codec = known->codec;
        media.clockRate = known->clockRate;
    }
    return media;
}

// "IN IP4 239.0.0.1/255"
bool NamesMulticastGroup(std::string_view connection) {
    constexpr int kFirstGroupByte = 224;
    constexpr int kLastGroupByte = 239;
    if (TakeWord(connection) != "IN" || TakeWord(connection) != "IP4") return false;
    const int firstByte = ParseDecimal(connection);
    return firstByte >= kFirstGroupByte && firstByte <= kLastGroupByte;
}

// "H264/90000"
void ReadRtpMap(std::string_view value, MediaDescription& media) {
    media.codec = InCapitals(Trim(TakeUntil(value, '/')));
    if (const int32_t rate = ParseDecimal(value); rate > 0) media.clockRate = rate;
}

// "packetization-mode=1; sprop-parameter-sets=Z0IAHg==,aM48gA=="
void ReadFormatParameters(std::string_view parameters, MediaDescription& media) {
    constexpr std::string_view kSetNames[] = {"sprop-parameter-sets", "sprop-vps", "sprop-sps", "sprop-pps"};
    while (!parameters.empty()) {
        std::string_view value = TakeUntil(parameters, ';');
        const std::string_view name = Trim(TakeUntil(value, '='));
        if (std::ranges::none_of(kSetNames, [&](auto setName) { return EqualsNoCase(name, setName); }))
            continue;
        while (!value.empty()) {
            if (auto unit = Base64Decode(TakeUntil(value, ',')))
                media.parameterSets.push_back(std::move(*unit));
        }
    }
}

void ReadMediaAttribute(std::string_view name, std::string_view value, MediaDescription& media) {
    if (name == "control") {
        media.control = value;
    } else if (name == "rtcp-mux") {
        media.rtcpMux = true;
    } else if (ParseDecimal(TakeWord(value)) == media.payloadType) {
        if (name == "rtpmap") ReadRtpMap(value, media);
        if (name == "fmtp") ReadFormatParameters(value, media);
    }
}

// "12.5" or "0:00:12.5"; 0 for "now" and for nothing.
double ParsePlayTime(std::string_view text) {
    double seconds = 0;
    while (!text.empty()) {
        const std::string_view field = Trim(TakeUntil(text, ':'));
        double value = 0;
        std::from_chars(field.data(), field.data() + field.size(), value);
        seconds = seconds * 60 + value;
    }
    return seconds;
}

// "npt=0-12.5" or "clock=20240101T120000Z-"
void ReadRange(std::string_view value, SessionDescription& session) {
    const std::string_view unit = Trim(TakeUntil(value, '='));
    if (unit == "clock") session.absoluteRange = Trim(value);
    if (unit == "npt") {
        const double start = ParsePlayTime(TakeUntil(value, '-'));
        session.duration = std::max(session.duration, ParsePlayTime(value) - start);
    }
}

void ReadAttribute(std::string_view attribute, SessionDescription& session) {
    const std::string_view name = TakeUntil(attribute, ':');
    const std::string_view value = Trim(attribute);
    if (name == "range") {
        ReadRange(value, session);
    } else if (!session.media.empty()) {
        ReadMediaAttribute(name, value, session.media.back());
    } else if (name == "control") {
        session.control = value;
    }
}

}  // namespace

std::optional<SessionDescription> ParseSdp(std::string_view text) {
    std::optional<SessionDescription> session;
    bool sessionIsMulticast = false;
    while (!text.empty()) {
        const std::string_view line = Trim(TakeUntil(text, '\n'));
        if (line.size() < 2 || line[1] != '=') continue;
        if (!session) session.emplace();

        const std::string_view value = line.substr(2);
        std::vector<MediaDescription>& media = session->media;
        if (line[0] == 'm') {
            if (media.size() == kMaxMedia) break;
            media.push_back(ParseMediaLine(value));
            media.back().multicast = sessionIsMulticast;
        } else if (line[0] == 'c') {
            (media.empty() ? sessionIsMulticast : media.back().multicast) = NamesMulticastGroup(value);
        } else if (line[0] == 'a') {
            ReadAttribute(value, *session);
        }
    }
    return session;
}

std::string WithoutKeys(std::string_view sdp) {
    std::string text;
    while (!sdp.empty()) {
        const std::string_view line = Trim(TakeUntil(sdp, '\n'));
        if (line.starts_with("k=") || line.starts_with("a=crypto") || line.starts_with("a=key-mgmt"))
            continue;
        text.append(line).append("\n");
    }
    return text;
}

std::string ResolveControlUrl(std::string_view base, std::string_view control) {
    if (control.empty() || control == "*") return std::string(base);
    if (StartsWithNoCase(control, "rtsp://")) return std::string(control);
    if (base.ends_with('/')) base.remove_suffix(1);
    if (control.starts_with('/')) control.remove_prefix(1);
    return std::string(base).append("/").append(control);
}
