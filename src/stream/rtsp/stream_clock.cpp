#include "stream/rtsp/stream_clock.h"

using namespace std::chrono_literals;

namespace {

// A step beyond these is no passing of time: the camera has begun its time stamps anew.
constexpr Duration kMaxStepBack = 1s;
constexpr Duration kMaxStepAheadOfArrival = 30s;

// A smaller skew cannot be noticed; with a larger one the two streams report by different clocks.
constexpr Duration kMinSkew = 20ms;
constexpr Duration kMaxSkew = 5s;
constexpr int kStepsPerCorrection = 100;

}  // namespace

void StreamClock::OnSenderReport(const SenderReport& report) {
    // A sender without a clock reports zero.
    if (report.ntpTime != 0) m_newReport = report;
}

FrameTimes StreamClock::Stamp(uint32_t timestamp, Instant arrival) {
    if (m_lastTimestamp) {
        Advance(timestamp, arrival);
    } else {
        if (!m_timeline.origin) m_timeline.origin = arrival;
        m_anchor = std::max(arrival, *m_timeline.origin);
    }
    m_lastTimestamp = timestamp;
    m_lastArrival = arrival;

    if (m_newReport) {
        const Duration sinceReport = ToDuration(static_cast<int32_t>(timestamp - m_newReport->timestamp));
        m_cameraOffset = m_newReport->CameraTime() + sinceReport - Position();
        if (m_isVideo) m_timeline.videoOffset = m_cameraOffset;
        m_newReport.reset();
    }

    const Instant date = Position() + m_cameraOffset.value_or(0s);
    return {
        .seconds = date.time_since_epoch() / 1s,
        .ptsMs = kFirstPtsMs + (Position() - *m_timeline.origin) / 1ms,
    };
}

Duration StreamClock::ToDuration(int64_t ticks) const {
    return std::chrono::seconds(ticks / m_rate) + Duration(1s) * (ticks % m_rate) / m_rate;
}

void StreamClock::Advance(uint32_t timestamp, Instant arrival) {
    const auto ticks = static_cast<int32_t>(timestamp - *m_lastTimestamp);
    const Duration step = ToDuration(ticks);
    const Duration waited = arrival - m_lastArrival;
    if (step < -kMaxStepBack || step > waited + kMaxStepAheadOfArrival) {
        m_anchor = Position() + std::max<Duration>(waited, 1ms);
        m_ticks = 0;
        m_newReport.reset();
        return;
    }
    m_ticks += ticks;
    if (!m_isVideo) FollowVideo(step);
}

void StreamClock::FollowVideo(Duration step) {
    if (!m_cameraOffset || !m_timeline.videoOffset) return;
    const Duration skew = *m_cameraOffset - *m_timeline.videoOffset;
    if (abs(skew) < kMinSkew || abs(skew) > kMaxSkew) return;

    const Duration limit = abs(step) / kStepsPerCorrection;
    const Duration correction = std::clamp(skew, -limit, limit);
    m_anchor += correction;
    *m_cameraOffset -= correction;
}
