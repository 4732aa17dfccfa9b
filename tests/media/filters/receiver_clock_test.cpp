#include "media/filters/receiver_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ReceiverClock, StreamTimeFollowsTheBaseAndStartsAgainAfterARebase) {
    ReceiverClock clock;
    ASSERT_TRUE(clock.SetBaseTime(1000));
    clock.StreamTime(0, true, false);  // uses up the rebase of a new clock, at time 0
    ASSERT_TRUE(clock.SetBaseTime(1000));
    const auto video = clock.StreamTime(1040, true, false);
    EXPECT_EQ(video.times.start, 2'400'000);
    EXPECT_EQ(video.times.stop, 2'500'000);
    EXPECT_EQ(clock.StreamTime(1040, false, false).times.stop, 2'800'000);

    EXPECT_FALSE(clock.SetBaseTime(-1));
    EXPECT_FALSE(clock.StreamTime(-5, true, false).valid);
    clock.RequestRebase();
    EXPECT_EQ(clock.StreamTime(777'000, true, false).times.start, 2'000'000);
    // A negative time uses the rebase up and leaves the base as it was.
    clock.RequestRebase();
    EXPECT_FALSE(clock.StreamTime(-1, true, false).valid);
    EXPECT_EQ(clock.StreamTime(777'040, true, false).times.start, 2'400'000);
}

TEST(ReceiverClock, ReportsTheSecondsOfEachThousandCountedSamples) {
    ReceiverClock clock;
    clock.StreamTime(0, true, false);
    clock.SetBaseTime(0);
    std::vector<std::pair<int, int64_t>> reports;  // sample number (from 1), seconds
    int64_t timeMs = 0;
    for (int sample = 1; sample <= 2100; ++sample, timeMs += 40) {
        const bool filler = sample % 100 == 50;  // stamped, not counted
        if (const auto report = clock.StreamTime(timeMs, true, filler).reportSeconds)
            reports.emplace_back(sample, *report);
    }
    // The counted samples 2 to 1,002 span 1,000 intervals, plus the fillers' among them.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::pair(1012, int64_t{40}));
    EXPECT_EQ(reports[1].first, 1012 + 1011);
}

TEST(ReceiverClock, PlaybackStepsAreDividedByTheRateAndJumpsAreCapped) {
    const struct {
        float rate;
        bool deviceSpeed;
        std::vector<int32_t> timesMs;
        std::vector<int64_t> starts;
    } cases[] = {
        {1.0f, false, {1000, 1040, 1080}, {2'000'000, 2'400'000, 2'800'000}},
        {1.0f, false, {1000, 1040, 6040}, {2'000'000, 2'400'000, 3'800'000}},
        {2.0f, false, {1000, 1040}, {2'000'000, 2'200'000}},
        {0.25f, false, {1000, 1040}, {2'000'000, 3'600'000}},
        {4.0f, true, {1000, 1040}, {2'000'000, 2'400'000}},
        {0.5f, true, {1000, 1040}, {2'000'000, 2'800'000}},
        // A frame time of 0 counts as no previous frame.
        {1.0f, false, {0, 1040, 1080}, {2'000'000, 2'000'000, 2'400'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ReceiverClock clock;
        clock.SetRate(c.rate, c.deviceSpeed);
        clock.SetRate(0.0f, false);
        clock.SetRate(-2.0f, false);
        clock.ResetPlayback();
        for (size_t i = 0; i < c.timesMs.size(); ++i) {
            const SampleTimes times = clock.PlaybackTime(c.timesMs[i]);
            EXPECT_EQ(times.start, c.starts[i]) << i;
            EXPECT_EQ(times.stop, c.starts[i] + 100'000);
        }
    }
}

}  // namespace
