#include "platform/ffmpeg.h"

#include <algorithm>

CodecContextPtr NewCodecContext(const AVCodec* codec) {
    // A damaged stream would otherwise fill the host's error output for days.
    [[maybe_unused]] static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    return CodecContextPtr(codec ? avcodec_alloc_context3(codec) : nullptr);
}

bool SendToDecoder(AVCodecContext* decoder, std::span<const uint8_t> bytes, int64_t pts) {
    // An empty packet would mean the end of the stream.
    if (bytes.empty()) return false;
    AvPacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.Get(), static_cast<int>(bytes.size())) < 0) return false;
    std::ranges::copy(bytes, packet->data);
    packet->pts = pts;
    return avcodec_send_packet(decoder, packet.Get()) >= 0;
}
