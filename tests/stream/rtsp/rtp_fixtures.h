/*
 * Builds RTP and RTCP datagrams by hand and records the frames that a sink hands on, for the tests
 * of the RTSP code.
 */
#pragma once

#include "stream/frame_sink.h"
#include "stream/rtsp/instant.h"

inline constexpr Instant kSessionStart{std::chrono::seconds(1'700'000'000)};
inline constexpr uint32_t kCameraSsrc = 0x0A0B0C0D;

/* The 0x80 in front means version 2 with no padding, extension or contributors. The marker is the
   top bit of markerAndType, so a marked packet of type 96 is 0x80 | 96. */
inline Bytes RtpDatagram(uint8_t markerAndType, uint16_t sequence, uint32_t timestamp, const Bytes& payload) {
    Bytes datagram;
    AppendBigEndian<uint16_t>(datagram, 0x8000 | markerAndType);
    AppendBigEndian(datagram, sequence);
    AppendBigEndian(datagram, timestamp);
    AppendBigEndian(datagram, kCameraSsrc);
    Append(datagram, payload);
    return datagram;
}

/* The length field counts the 32-bit words after the first, here the one SSRC, which equals
   kCameraSsrc. */
inline Bytes ByeDatagram() { return {0x81, 203, 0, 1, 0x0A, 0x0B, 0x0C, 0x0D}; }

struct ReceivedFrames : IFrameSink {
    void OnVideoFrame(FrameSlot frame) override { video.push_back(std::move(frame)); }
    void OnAudioFrame(FrameSlot frame) override { audio.push_back(std::move(frame)); }

    std::vector<FrameSlot> video;
    std::vector<FrameSlot> audio;
};
