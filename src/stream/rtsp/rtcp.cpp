#include "stream/rtsp/rtcp.h"

#include <cstdlib>

#include "core/strings.h"

namespace {

enum RtcpType : uint8_t {
    RTCP_FIRST = 192,
    RTCP_SENDER_REPORT = 200,
    RTCP_RECEIVER_REPORT = 201,
    RTCP_SOURCE_DESCRIPTION = 202,
    RTCP_BYE = 203,
    RTCP_LAST = 223,
};

constexpr size_t kWordSize = 4;
constexpr size_t kSenderReportSize = 28;
constexpr uint8_t kCanonicalNameItem = 1;
constexpr uint32_t kSecondsFrom1900To1970 = 2'208'988'800;
constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr int64_t kMaxReportedLoss = 0x7F'FFFF;
constexpr uint32_t kDelayRate = 65'536;

// Wraps as a time stamp does.
uint32_t ToTicks(Duration time, uint32_t rate) {
    const auto seconds = static_cast<uint32_t>(time.count() / kMicrosecondsPerSecond);
    const int64_t rest = time.count() % kMicrosecondsPerSecond;
    return seconds * rate + static_cast<uint32_t>(rest * rate / kMicrosecondsPerSecond);
}

void AppendPacket(Bytes& datagram, RtcpType type, int count, uint32_t ssrc, ByteSpan body) {
    datagram.push_back(static_cast<uint8_t>(kRtpVersion << 6 | count));
    datagram.push_back(type);
    AppendBigEndian(datagram, static_cast<uint16_t>(1 + body.size() / kWordSize));
    AppendBigEndian(datagram, ssrc);
    Append(datagram, body);
}

Bytes DescriptionItems(std::string_view name) {
    Bytes items;
    items.push_back(kCanonicalNameItem);
    items.push_back(static_cast<uint8_t>(name.size()));
    Append(items, AsBytes(name));
    // At least one zero ends the list.
    items.resize((items.size() / kWordSize + 1) * kWordSize);
    return items;
}

}  // namespace

Instant SenderReport::CameraTime() const {
    // The unsigned difference stays right when NTP's seconds wrap in 2036.
    const uint32_t seconds = static_cast<uint32_t>(ntpTime >> 32) - kSecondsFrom1900To1970;
    const int64_t fraction = static_cast<uint32_t>(ntpTime);
    return Instant(std::chrono::seconds(seconds) + Duration(fraction * kMicrosecondsPerSecond >> 32));
}

bool IsRtcp(ByteSpan datagram) {
    return datagram.size() >= kWordSize && datagram[0] >> 6 == kRtpVersion && datagram[1] >= RTCP_FIRST &&
           datagram[1] <= RTCP_LAST;
}

RtcpNews ParseRtcp(ByteSpan datagram) {
    RtcpNews news;
    while (IsRtcp(datagram)) {
        const size_t size = kWordSize + kWordSize * ReadBigEndian<uint16_t>(datagram, 2);
        if (size > datagram.size()) break;
        if (datagram[1] == RTCP_BYE) news.bye = true;
        if (datagram[1] == RTCP_SENDER_REPORT && size >= kSenderReportSize) {
            news.report = {
                .ssrc = ReadBigEndian<uint32_t>(datagram, 4),
                .ntpTime = ReadBigEndian<uint64_t>(datagram, 8),
                .timestamp = ReadBigEndian<uint32_t>(datagram, 16),
            };
        }
        datagram = datagram.subspan(size);
    }
    return news;
}

void ReceiverReporter::OnPacket(const RtpPacket& packet) {
    const uint32_t transit = ToTicks(packet.arrival.time_since_epoch(), m_clockRate) - packet.timestamp;
    if (!m_source || m_source->ssrc != packet.ssrc) m_source = {packet.ssrc, packet.sequence, transit};

    Source& source = *m_source;
    source.highestSequence += static_cast<uint16_t>(packet.sequence - source.highestSequence);
    source.lost += packet.lostBefore;
    source.lostSinceReport += packet.lostBefore;
    source.expectedSinceReport += packet.lostBefore + 1;

    const int64_t change = static_cast<int32_t>(transit - source.transit);
    source.jitter16 += std::abs(change) - (source.jitter16 + 8) / 16;
    source.transit = transit;
}

void ReceiverReporter::OnSenderReport(const SenderReport& report, Instant arrival) {
    m_lastReportTime = static_cast<uint32_t>(report.ntpTime >> 16);
    m_lastReportArrival = arrival;
}

Bytes ReceiverReporter::TakeReport(Instant now) {
    const Bytes block = TakeReportBlock(now);
    Bytes datagram;
    AppendPacket(datagram, RTCP_RECEIVER_REPORT, block.empty() ? 0 : 1, m_ownSsrc, block);
    AppendPacket(datagram, RTCP_SOURCE_DESCRIPTION, 1, m_ownSsrc,
                 DescriptionItems(Format("%08x", m_ownSsrc)));
    return datagram;
}

// Empty when nothing has arrived since the last report.
Bytes ReceiverReporter::TakeReportBlock(Instant now) {
    if (!m_source || m_source->expectedSinceReport == 0) return {};
    Source& source = *m_source;
    const int64_t fractionLost = source.lostSinceReport * 256 / source.expectedSinceReport;
    source.lostSinceReport = source.expectedSinceReport = 0;

    Bytes block;
    AppendBigEndian(block, source.ssrc);
    AppendBigEndian(block,
                    static_cast<uint32_t>(fractionLost << 24 | std::min(source.lost, kMaxReportedLoss)));
    AppendBigEndian(block, source.highestSequence);
    AppendBigEndian(block, static_cast<uint32_t>(source.jitter16 / 16));
    AppendBigEndian(block, m_lastReportTime);
    AppendBigEndian(block, m_lastReportTime != 0 ? ToTicks(now - m_lastReportArrival, kDelayRate) : 0);
    return block;
}
