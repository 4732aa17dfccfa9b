// The packets of RTP (RFC 3550).
#pragma once

#include <optional>

#include "core/bytes.h"
#include "stream/rtsp/instant.h"

inline constexpr int kRtpVersion = 2;

struct RtpPacket {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    Bytes payload;
    Instant arrival;
    uint32_t lostBefore = 0;  // packets missing just before this one; the reorder buffer sets it
};

// Empty when the version is wrong or the header, its extension or the padding overruns the datagram.
std::optional<RtpPacket> ParseRtpPacket(ByteSpan datagram, Instant arrival);
