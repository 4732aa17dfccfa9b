// What the player does at each check for a microphone while talk is requested.
#pragma once

#include <cstdint>

enum class MicCheckStep : uint8_t {
    kNothing,
    kRestartTalk,  // a microphone is there and talk does not run: start it again
    kTellMissing,  // none for more than a minute: the page hears of it at every check
};

inline constexpr int32_t kMicMissesBeforeTelling = 60;

// A missing microphone ends talk's running state and counts one miss more.
inline MicCheckStep NextMicCheckStep(bool present, int32_t& speaking, int32_t& misses) {
    if (present) return speaking ? MicCheckStep::kNothing : MicCheckStep::kRestartTalk;
    speaking = 0;
    return ++misses > kMicMissesBeforeTelling ? MicCheckStep::kTellMissing : MicCheckStep::kNothing;
}
