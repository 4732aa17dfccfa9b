#pragma once

#include "stream/frame_sink.h"
#include "stream/rtsp/nal_depacketizer.h"
#include "stream/rtsp/picture_assembler.h"
#include "stream/rtsp/sdp.h"
#include "stream/rtsp/stream_clock.h"

// Turns the packets of one subsession into frames for the owner. A codec that the player cannot
// decode delivers nothing.
class DummySink {
public:
    DummySink(const MediaDescription& media, SessionTimeline& timeline, IFrameSink& owner);

    // Takes the packets in order.
    void HandlePacket(const RtpPacket& packet);
    void OnSenderReport(const SenderReport& report) { m_clock.OnSenderReport(report); }

    // Hands on the picture at hand, for which no marker or later packet will come.
    void FinishPicture();

private:
    struct Video {
        NalDepacketizer depacketizer;
        PictureAssembler assembler;
        bool lost = false;  // packets were missing since the last picture handed on
    };

    void HandleVideo(const RtpPacket& packet);
    void HandleAudio(ByteSpan samples);
    void QueueFrame(Bytes payload);

    MediaDescription m_media;
    IFrameSink& m_owner;
    StreamClock m_clock;
    std::optional<Video> m_video;
    // Of the first packet of the frame at hand.
    std::optional<uint32_t> m_timestamp;
    Instant m_arrival;
};
