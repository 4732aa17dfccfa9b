/*
 * Predicts a sample's time from one anchor, which the first chunk sets and later chunks replace
 * only when outside the tolerance.
 */
#include "mp4/sample_clock.h"

#include <cstdlib>

#include "mp4/audio_chunks.h"

void SampleClock::OnChunk(int64_t sample, int64_t timeMs) {
    if (m_anchorMs && std::abs(timeMs - TimeOf(sample)) <= kFollowMs) return;
    m_anchorSample = sample;
    m_anchorMs = timeMs;
}

int64_t SampleClock::TimeOf(int64_t sample) const {
    return m_anchorMs.value_or(0) + SamplesToMs(sample - m_anchorSample, m_rate);
}
