// Turns RTP time stamps into the times that frames carry.
#pragma once

#include "stream/rtsp/rtcp.h"

// The presentation time of a session's first frame.
inline constexpr int64_t kFirstPtsMs = 14'319'582;

// What the clocks of one session share.
struct SessionTimeline {
    std::optional<Instant> origin;        // the arrival of the first frame
    std::optional<Duration> videoOffset;  // the video clock's distance to the camera's
};

struct FrameTimes {
    int64_t seconds;  // by the camera's clock; until it has reported, by the computer's
    int64_t ptsMs;
};

// A stream enters the timeline where its first frame arrived and goes on by its time stamps.
// Sender reports never make a presentation time jump: where they show that the sound is ahead of
// the picture or behind it, the sound is eased into place.
class StreamClock {
public:
    StreamClock(SessionTimeline& timeline, uint32_t rate, bool isVideo)
        : m_timeline(timeline), m_rate(rate), m_isVideo(isVideo) {}

    void OnSenderReport(const SenderReport& report);
    FrameTimes Stamp(uint32_t timestamp, Instant arrival);

private:
    Duration ToDuration(int64_t ticks) const;
    Instant Position() const { return m_anchor + ToDuration(m_ticks); }
    void Advance(uint32_t timestamp, Instant arrival);
    void FollowVideo(Duration step);

    SessionTimeline& m_timeline;
    uint32_t m_rate;
    bool m_isVideo;
    Instant m_anchor;
    int64_t m_ticks = 0;  // since the anchor
    std::optional<uint32_t> m_lastTimestamp;
    Instant m_lastArrival;
    std::optional<SenderReport> m_newReport;
    std::optional<Duration> m_cameraOffset;  // the camera's clock minus the position
};
