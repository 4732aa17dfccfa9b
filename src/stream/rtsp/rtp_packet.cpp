#include "stream/rtsp/rtp_packet.h"

namespace {

constexpr size_t kFixedHeaderSize = 12;
constexpr size_t kWordSize = 4;
constexpr uint8_t kPaddingBit = 0x20;
constexpr uint8_t kExtensionBit = 0x10;
constexpr uint8_t kContributorCountMask = 0x0F;

}  // namespace

std::optional<RtpPacket> ParseRtpPacket(ByteSpan datagram, Instant arrival) {
    if (datagram.size() < kFixedHeaderSize || datagram[0] >> 6 != kRtpVersion) return {};

    size_t headerSize = kFixedHeaderSize + kWordSize * (datagram[0] & kContributorCountMask);
    if (datagram[0] & kExtensionBit) {
        if (datagram.size() < headerSize + kWordSize) return {};
        headerSize += kWordSize + kWordSize * ReadBigEndian<uint16_t>(datagram, headerSize + 2);
    }
    const size_t padding = datagram[0] & kPaddingBit ? datagram.back() : 0;
    if (datagram.size() < headerSize + padding) return {};

    return RtpPacket{
        .payloadType = static_cast<uint8_t>(datagram[1] & 0x7F),
        .marker = (datagram[1] & 0x80) != 0,
        .sequence = ReadBigEndian<uint16_t>(datagram, 2),
        .timestamp = ReadBigEndian<uint32_t>(datagram, 4),
        .ssrc = ReadBigEndian<uint32_t>(datagram, 8),
        .payload = Bytes(datagram.begin() + headerSize, datagram.end() - padding),
        .arrival = arrival,
    };
}
