#include "mp4/sample_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "mp4/audio_chunks.h"

namespace {

// An hour of chunks. Where the camera's times merely jitter or round, the count holds: the frames
// lie one frame's length apart from the first to the last, not a millisecond gained or lost.
// Where its clock runs off or chunks are lost, the sound follows the chunk times in a few steps and
// never strays further from them than the rule allows.
TEST(SampleClock, HoldsTheCountOverAnHourAndFollowsACameraThatRunsOff) {
    constexpr int64_t kStartMs = 95'000'000;
    constexpr double kHourMs = 3'600'000;
    const auto exact = [](int64_t, double ms) { return ms; };
    const struct {
        const char* what;
        uint32_t rate;
        int64_t chunkSamples;
        // The camera's time of chunk k from the first, before it is cut to whole milliseconds.
        std::function<double(int64_t k, double exactMs)> cameraMs;
        int steps;  // about how often the sound is moved to the chunk times
    } cases[] = {
        {"40 ms chunks", 8000, 320, exact, 0},
        {"chunks that do not divide a frame", 8000, 350, exact, 0},
        {"a rate of no whole milliseconds", 11025, 441, exact, 0},
        {"jitter", 16000, 640,
         [](int64_t k, double ms) { return ms + static_cast<double>(k * 37 % 31 - 15); }, 0},
        // 1.8 s in the hour: a step for each 40 ms of it.
        {"a clock 0.05 % fast", 8000, 320, [](int64_t, double ms) { return ms * 1.0005; }, 45},
        {"a clock 0.05 % slow", 8000, 320, [](int64_t, double ms) { return ms * 0.9995; }, 45},
        // 90,000 chunks in the hour.
        {"a second lost halfway", 8000, 320, [](int64_t k, double ms) { return k < 45'000 ? ms : ms + 1000; },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleClock clock(c.rate);
        int64_t worstMs = 0;
        int steps = 0;
        int64_t sample = 0;
        for (int64_t k = 0; static_cast<double>(sample) * 1000 / c.rate < kHourMs;
             ++k, sample += c.chunkSamples) {
            const double exactMs = static_cast<double>(sample) * 1000 / c.rate;
            const auto stampMs = kStartMs + static_cast<int64_t>(std::floor(c.cameraMs(k, exactMs)));
            const int64_t counted = clock.TimeOf(sample);
            clock.OnChunk(sample, stampMs);
            if (k > 0 && clock.TimeOf(sample) != counted) ++steps;
            // The samples of the chunk, up to its last, where the camera's clock puts them.
            const double endMs = c.cameraMs(k, exactMs + static_cast<double>(c.chunkSamples) * 1000 / c.rate);
            const int64_t endError = clock.TimeOf(sample + c.chunkSamples) - kStartMs - std::lround(endMs);
            worstMs = std::max({worstMs, std::abs(clock.TimeOf(sample) - stampMs), std::abs(endError)});
        }
        EXPECT_LE(worstMs, SampleClock::kFollowMs + 1);
        EXPECT_NEAR(steps, c.steps, c.steps / 10);
        if (c.steps == 0) {
            const int64_t firstMs = kStartMs + static_cast<int64_t>(std::floor(c.cameraMs(0, 0)));
            for (int64_t frame = 0; frame * 1024 < sample; frame += 997)
                ASSERT_EQ(clock.TimeOf(frame * 1024), firstMs + SamplesToMs(frame * 1024, c.rate)) << frame;
        }
    }
}

}  // namespace
