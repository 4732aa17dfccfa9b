// Where the samples of transcoded sound lie on the recording's time line.
#pragma once

#include <cstdint>
#include <optional>

// Counts the samples from the first chunk's time, and follows the camera's chunk times only when
// the count strays too far from them.
//
// Over the short run the count is the better clock: chunk times come in whole milliseconds and
// jitter, which frames timed from them one by one would carry into the file.
// Over the long run the camera's time is the truth: its sample clock may run off its time stamps,
// and it may lose chunks on the way, so that a count alone would move the sound ever further from
// its pictures. Broadcast practice keeps sound within 40 ms before and 60 ms after its picture, so
// the count holds while the chunk times stay within 40 ms of it either way, and a chunk further off
// moves it to the chunk's own time: a step of that much now and then, instead of a drift.
class SampleClock {
public:
    static constexpr int64_t kFollowMs = 40;

    explicit SampleClock(uint32_t rate) : m_rate(rate) {}

    // A chunk that begins with sample `sample`, counted from the first sample of the first chunk,
    // and that the camera stamped `timeMs`.
    void OnChunk(int64_t sample, int64_t timeMs);
    // Where the sample lies, in milliseconds on the chunks' time line; 0 before the first chunk.
    int64_t TimeOf(int64_t sample) const;

private:
    uint32_t m_rate;
    int64_t m_anchorSample = 0;
    std::optional<int64_t> m_anchorMs;
};
