// The time stamps that a network receiver puts on its samples, in 100 ns units.
#pragma once

#include <cstdint>
#include <optional>

#include "vkcamera/values.h"

struct SampleTimes {
    int64_t start = 0;
    int64_t stop = 0;
};

// Live view in smooth mode maps the camera's frame times onto stream time, 0.2 s behind; playback
// runs a clock of its own that the frame-time steps advance, divided by the rate. The owner locks.
class ReceiverClock {
public:
    static constexpr int64_t kPlaybackOrigin = 2'000'000;
    static constexpr int kCountedPerReport = 1000;

    struct StreamStamp {
        SampleTimes times;  // 0 and 0 for a negative frame time
        bool valid = false;
        // The whole seconds that the last 1,000 counted samples spanned, once in so many.
        std::optional<int64_t> reportSeconds;
    };

    // False for a negative time, which changes nothing.
    bool SetBaseTime(int64_t timeMs);
    // The next stream stamp takes its frame time as the base time.
    void RequestRebase() { m_rebase = true; }

    // A one-byte filler is stamped but not counted.
    StreamStamp StreamTime(int64_t timeMs, bool video, bool filler);
    SampleTimes PlaybackTime(int32_t timeMs);

    // The playback clock starts again and the stream time is re-based; the counter and the rate stay.
    void ResetPlayback();

    // Ignored unless positive. A camera that paces playback itself is never sped up here.
    void SetRate(float rate, bool deviceSpeed);
    float Rate() const { return m_rate; }

private:
    bool m_rebase = true;
    int64_t m_baseMs = 0;
    int m_counter = 0;
    int64_t m_keptStart = 0;
    float m_rate = 1.0f;

    int64_t m_runningTime = kPlaybackOrigin;
    int32_t m_lastFrameMs = 0;  // 0: no frame yet
    int64_t m_lastStepMs = 0;
};
