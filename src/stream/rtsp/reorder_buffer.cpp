#include "stream/rtsp/reorder_buffer.h"

#include <utility>

namespace {

constexpr size_t kMaxHeld = 1024;
constexpr int64_t kMaxDropout = 3000;
constexpr int64_t kMaxMisorder = 512;

bool Follows(const RtpPacket& packet, const RtpPacket& previous) {
    return packet.ssrc == previous.ssrc && packet.sequence == static_cast<uint16_t>(previous.sequence + 1);
}

}  // namespace

void ReorderBuffer::Push(RtpPacket packet) {
    if (!m_newest) m_newest = {0, packet.sequence, packet.ssrc};
    std::optional<RtpPacket> stray = std::exchange(m_stray, {});
    if (BelongsToStream(packet)) {
        Hold(std::move(packet));
    } else if (stray && Follows(packet, *stray)) {
        // Two in a row: the sender has started again. The gap keeps old and new fragments apart.
        m_newest = {m_newest->index + 2, stray->sequence, stray->ssrc};
        Hold(std::move(*stray));
        Hold(std::move(packet));
    } else {
        m_stray = std::move(packet);
    }
}

std::optional<RtpPacket> ReorderBuffer::Pop(Instant now) {
    if (m_held.empty()) return {};
    const auto& [index, first] = *m_held.begin();
    const Instant due = first.arrival + (m_nextIndex ? kGapWait : kStartWait);
    if (index != m_nextIndex && now < due && m_held.size() < kMaxHeld) return {};

    auto node = m_held.extract(m_held.begin());
    node.mapped().lostBefore = static_cast<uint32_t>(node.key() - m_nextIndex.value_or(node.key()));
    m_nextIndex = node.key() + 1;
    return std::move(node.mapped());
}

int64_t ReorderBuffer::IndexOf(const RtpPacket& packet) const {
    return m_newest->index + static_cast<int16_t>(packet.sequence - m_newest->sequence);
}

bool ReorderBuffer::BelongsToStream(const RtpPacket& packet) const {
    const int64_t index = IndexOf(packet);
    return packet.ssrc == m_newest->ssrc && index <= m_newest->index + kMaxDropout &&
           index >= m_nextIndex.value_or(0) - kMaxMisorder;
}

void ReorderBuffer::Hold(RtpPacket packet) {
    const int64_t index = IndexOf(packet);
    if (m_nextIndex && index < *m_nextIndex) return;
    if (index > m_newest->index) m_newest = {index, packet.sequence, packet.ssrc};
    m_held.try_emplace(index, std::move(packet));
}
