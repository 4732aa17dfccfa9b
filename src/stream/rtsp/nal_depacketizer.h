#pragma once

#include "core/bytes.h"
#include "vkcamera/values.h"

// Takes the NAL units out of the RTP payloads of H.264 (RFC 6184) and H.265 (RFC 7798): single,
// aggregated and fragmented ones, sent in decoding order.
class NalDepacketizer {
public:
    explicit NalDepacketizer(VideoCodecType codec) : m_codec(codec) {}

    // The units that this payload completes; none of them is empty.
    std::vector<Bytes> Push(ByteSpan payload);

    // A unit that lost a fragment is dropped whole.
    void OnLoss() { m_fragments.clear(); }

private:
    size_t HeaderSize() const { return m_codec == VIDEO_CODEC_H265 ? 2 : 1; }
    std::vector<Bytes> SplitAggregate(ByteSpan payload) const;
    std::vector<Bytes> AddFragment(ByteSpan payload);
    Bytes HeaderOfFragmentedUnit(ByteSpan payload) const;

    VideoCodecType m_codec;
    Bytes m_fragments;  // empty unless a unit has begun and is whole so far
};
