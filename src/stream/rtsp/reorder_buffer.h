#pragma once

#include <map>

#include "stream/rtsp/rtp_packet.h"

// Puts the packets of one stream back in order. Packets in order pass at once, those behind a gap
// wait briefly for it to fill, and duplicates and latecomers are dropped.
class ReorderBuffer {
public:
    static constexpr std::chrono::milliseconds kGapWait{100};
    // The first packet to arrive need not be the first that was sent, and what it overtook belongs
    // to the first key picture.
    static constexpr std::chrono::milliseconds kStartWait{20};

    void Push(RtpPacket packet);

    // The next packet that need not wait any longer.
    std::optional<RtpPacket> Pop(Instant now);

private:
    // A packet's place in the stream: unlike its sequence number it never wraps or starts again.
    struct Position {
        int64_t index;
        uint16_t sequence;
        uint32_t ssrc;
    };

    int64_t IndexOf(const RtpPacket& packet) const;
    bool BelongsToStream(const RtpPacket& packet) const;
    void Hold(RtpPacket packet);

    std::map<int64_t, RtpPacket> m_held;
    std::optional<Position> m_newest;
    std::optional<int64_t> m_nextIndex;  // empty until a packet has left
    std::optional<RtpPacket> m_stray;
};
