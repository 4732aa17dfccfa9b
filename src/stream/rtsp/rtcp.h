// What a receiver reads and writes of RTCP (RFC 3550).
#pragma once

#include "stream/rtsp/rtp_packet.h"

// Ties a time stamp of the stream to the camera's clock.
struct SenderReport {
    uint32_t ssrc;
    uint64_t ntpTime;
    uint32_t timestamp;

    Instant CameraTime() const;
};

struct RtcpNews {
    std::optional<SenderReport> report;
    bool bye = false;
};

// Tells RTCP from RTP where both arrive on one port (RFC 5761).
bool IsRtcp(ByteSpan datagram);

// Reads the packets of a datagram up to the first broken one.
RtcpNews ParseRtcp(ByteSpan datagram);

// Counts what arrives of one stream, to tell its sender.
class ReceiverReporter {
public:
    ReceiverReporter(uint32_t ownSsrc, uint32_t clockRate) : m_ownSsrc(ownSsrc), m_clockRate(clockRate) {}

    // Takes the packets in order.
    void OnPacket(const RtpPacket& packet);
    void OnSenderReport(const SenderReport& report, Instant arrival);

    // A receiver report and the source description that must go with it.
    Bytes TakeReport(Instant now);

private:
    struct Source {
        uint32_t ssrc;
        uint32_t highestSequence;  // with the count of wraps in the upper half
        uint32_t transit;
        int64_t jitter16 = 0;  // in sixteenths of a tick
        int64_t lost = 0;
        int64_t lostSinceReport = 0;
        int64_t expectedSinceReport = 0;
    };

    Bytes TakeReportBlock(Instant now);

    uint32_t m_ownSsrc;
    uint32_t m_clockRate;
    std::optional<Source> m_source;
    uint32_t m_lastReportTime = 0;  // the middle of the last sender report's NTP time
    Instant m_lastReportArrival;
};
