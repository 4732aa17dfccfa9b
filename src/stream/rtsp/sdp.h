// Session descriptions (RFC 4566) with the attributes that RTSP adds (RFC 2326).
#pragma once

#include <optional>
#include <string>

#include "core/bytes.h"

struct MediaDescription {
    std::string medium;
    std::string protocol;
    uint16_t port = 0;
    int payloadType = 0;     // the first that is offered
    std::string codec;       // in capitals; empty when nothing says what the payload type means
    uint32_t clockRate = 0;  // never 0 in a parsed description
    std::string control;
    bool multicast = false;
    bool rtcpMux = false;
    std::vector<Bytes> parameterSets;

    bool IsVideo() const { return medium == "video"; }
    bool IsAudio() const { return medium == "audio"; }
};

struct SessionDescription {
    std::string control;
    std::string absoluteRange;  // "start-end" by the clock, or empty
    double duration = 0;        // in seconds; 0 for a stream without an end
    std::vector<MediaDescription> media;
};

// Empty when the text holds no line of a description.
std::optional<SessionDescription> ParseSdp(std::string_view text);

// The text without the lines that carry keys, for printing.
std::string WithoutKeys(std::string_view sdp);

// Cameras expect a relative control to be appended to the base, whatever the base ends in.
std::string ResolveControlUrl(std::string_view base, std::string_view control);
