/*
 * Turns frame times in milliseconds into sample times by two separate routes. Stream time is
 * absolute, the distance from a base plus a fixed delay, while playback time adds up the steps
 * between successive frames.
 */
#include "media/filters/receiver_clock.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr int64_t kUnitsPerMs = 10'000;
constexpr int64_t kStreamDelayMs = 200;
constexpr int64_t kVideoDuration = 100'000;
constexpr int64_t kAudioDuration = 400'000;
constexpr int64_t kLongestStepMs = 2000;
constexpr int64_t kJumpExtraMs = 100;
constexpr int64_t kStepAfterResetMs = 100;

}  // namespace

bool ReceiverClock::SetBaseTime(int64_t timeMs) {
    if (timeMs < 0) return false;
    m_baseMs = timeMs;
    m_counter = 0;
    m_keptStart = 0;
    return true;
}

// With a base of 5,000, frame time 5,040 starts at (40 + 200) * 10,000 = 2,400,000, or 0.24 s.
ReceiverClock::StreamStamp ReceiverClock::StreamTime(int64_t timeMs, bool video, bool filler) {
    StreamStamp stamp;
    // A negative time cannot be a base, and the flag is used up all the same.
    if (std::exchange(m_rebase, false)) SetBaseTime(timeMs);
    if (timeMs < 0) return stamp;
    stamp.valid = true;
    stamp.times.start = (timeMs - m_baseMs + kStreamDelayMs) * kUnitsPerMs;
    stamp.times.stop = stamp.times.start + (video ? kVideoDuration : kAudioDuration);
    // The span starts at the stamp after the first counted sample and ends once 1,001 are counted,
    // so without fillers it covers 1,000 intervals.
    if (m_counter == 1) m_keptStart = stamp.times.start;
    if (m_counter == kCountedPerReport + 1) {
        stamp.reportSeconds =
            static_cast<int64_t>(static_cast<double>(stamp.times.start - m_keptStart) / 1e7);
        m_counter = 0;
    }
    if (!filler && m_counter <= kCountedPerReport) ++m_counter;
    return stamp;
}

SampleTimes ReceiverClock::PlaybackTime(int32_t timeMs) {
    // The first frame is measured against itself: its step is 0 and it starts at the running time
    // as it stands.
    if (m_lastFrameMs == 0) m_lastFrameMs = timeMs;
    const float elapsed = static_cast<float>(int64_t{timeMs} - m_lastFrameMs);
    // The limit applies after the division: a 40 ms step at rate 2 becomes 20 ms, and a 6,000 ms
    // gap at rate 4 passes as 1,500. A longer step, forward or back, is replaced: after a step of
    // 40 ms it becomes 140.
    int64_t step = static_cast<int64_t>(elapsed / m_rate);
    // A seek or a gap in the recording would otherwise leave the renderer waiting for seconds.
    if (std::llabs(step) > kLongestStepMs) step = m_lastStepMs + kJumpExtraMs;
    const int64_t start = m_runningTime + step * kUnitsPerMs;
    const SampleTimes times{start, start + kVideoDuration};
    m_runningTime = times.start;
    m_lastFrameMs = timeMs;
    m_lastStepMs = step;
    return times;
}

void ReceiverClock::ResetPlayback() {
    m_rebase = true;
    m_lastFrameMs = 0;
    m_lastStepMs = kStepAfterResetMs;
    m_runningTime = kPlaybackOrigin;
}

void ReceiverClock::SetRate(float rate, bool deviceSpeed) {
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0)) return;
    m_rate = deviceSpeed && rate >= 1.0f ? 1.0f : rate;
}
