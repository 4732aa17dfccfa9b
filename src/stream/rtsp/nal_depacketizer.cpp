#include "stream/rtsp/nal_depacketizer.h"

#include <utility>

#include "core/frame.h"
#include "core/nal.h"

namespace {

// The types below that of an aggregate are the codec's own units.
struct PacketTypes {
    int aggregate;
    int fragment;
};
constexpr PacketTypes kH264Types = {24, 28};
constexpr PacketTypes kH265Types = {48, 49};

constexpr uint8_t kFirstFragmentBit = 0x80;
constexpr uint8_t kLastFragmentBit = 0x40;

std::vector<Bytes> OneUnit(Bytes unit) {
    std::vector<Bytes> units;
    units.push_back(std::move(unit));
    return units;
}

}  // namespace

std::vector<Bytes> NalDepacketizer::Push(ByteSpan payload) {
    if (payload.size() < HeaderSize()) return {};
    const bool isH265 = m_codec == VIDEO_CODEC_H265;
    const PacketTypes& types = isH265 ? kH265Types : kH264Types;
    const int type = isH265 ? H265TypeOf(payload) : H264TypeOf(payload);
    if (type == types.fragment) return AddFragment(payload);

    // Nothing comes between the fragments of one unit.
    m_fragments.clear();
    if (type == types.aggregate) return SplitAggregate(payload);
    if (type < types.aggregate) return OneUnit(Bytes(payload.begin(), payload.end()));
    return {};
}

std::vector<Bytes> NalDepacketizer::SplitAggregate(ByteSpan payload) const {
    std::vector<Bytes> units;
    ByteSpan rest = payload.subspan(HeaderSize());
    while (rest.size() > sizeof(uint16_t)) {
        const size_t size = ReadBigEndian<uint16_t>(rest, 0);
        rest = rest.subspan(sizeof(uint16_t));
        if (size > rest.size()) break;
        if (size >= HeaderSize()) units.emplace_back(rest.begin(), rest.begin() + size);
        rest = rest.subspan(size);
    }
    return units;
}

std::vector<Bytes> NalDepacketizer::AddFragment(ByteSpan payload) {
    if (payload.size() <= HeaderSize()) {
        OnLoss();
        return {};
    }
    const uint8_t flags = payload[HeaderSize()];
    const ByteSpan data = payload.subspan(HeaderSize() + 1);
    if (flags & kFirstFragmentBit) m_fragments = HeaderOfFragmentedUnit(payload);
    if (m_fragments.size() + data.size() > kFrameCapacity) m_fragments.clear();
    if (m_fragments.empty()) return {};

    Append(m_fragments, data);
    if (flags & kLastFragmentBit) return OneUnit(std::exchange(m_fragments, {}));
    return {};
}

// The packet's own header, with the type that follows it.
Bytes NalDepacketizer::HeaderOfFragmentedUnit(ByteSpan payload) const {
    if (m_codec == VIDEO_CODEC_H265) {
        return {static_cast<uint8_t>((payload[0] & 0x81) | (payload[2] & 0x3F) << 1), payload[1]};
    }
    return {static_cast<uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F))};
}
