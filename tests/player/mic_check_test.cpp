/*
 * Feeds the microphone check with presence and talk state, and follows the two numbers it keeps
 * between calls: whether talk runs, and how many checks in a row found no microphone.
 */
#include "player/mic_check.h"

#include <gtest/gtest.h>

TEST(MicCheck, RestartsTalkOnlyWhenAMicrophoneIsThereAndTalkDoesNotRun) {
    const struct {
        bool present;
        int32_t speaking;
        MicCheckStep step;
        int32_t speakingAfter;
    } cases[] = {
        {true, 1, MicCheckStep::kNothing, 1},
        {true, 0, MicCheckStep::kRestartTalk, 0},
        {false, 1, MicCheckStep::kNothing, 0},
        {false, 0, MicCheckStep::kNothing, 0},
    };
    // The function updates both numbers through its arguments, so each row works on copies. A
    // missing microphone also ends the talk state: speaking goes from 1 to 0 and the misses from 0
    // to 1.
    for (const auto& c : cases) {
        int32_t speaking = c.speaking;
        int32_t misses = 0;
        EXPECT_EQ(NextMicCheckStep(c.present, speaking, misses), c.step);
        EXPECT_EQ(speaking, c.speakingAfter);
        EXPECT_EQ(misses, c.present ? 0 : 1);
    }
}

TEST(MicCheck, AMinuteWithoutAMicrophoneIsToldAtEveryLaterCheck) {
    int32_t speaking = 1;
    int32_t misses = 0;
    // Exactly kMicMissesBeforeTelling misses stay silent; the next one is the first to be told.
    for (int check = 1; check <= kMicMissesBeforeTelling; ++check) {
        EXPECT_EQ(NextMicCheckStep(false, speaking, misses), MicCheckStep::kNothing) << check;
    }
    for (int check = 0; check < 3; ++check)
        EXPECT_EQ(NextMicCheckStep(false, speaking, misses), MicCheckStep::kTellMissing);
    // It comes back: talk starts again, and the stop of the old talk clears the count.
    EXPECT_EQ(NextMicCheckStep(true, speaking, misses), MicCheckStep::kRestartTalk);
}
