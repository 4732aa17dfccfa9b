#include "mp4/writer/sample_timing.h"

#include <algorithm>
#include <limits>

namespace {

// Walks the samples and gives each its delta.
class DeltaWalker {
public:
    DeltaWalker(std::span<const Mp4Sample> samples, uint32_t timescale, uint32_t loneDelta)
        : m_samples(samples), m_timescale(timescale), m_loneDelta(loneDelta) {}

    uint32_t DeltaOf(size_t i) {
        uint32_t delta;
        if (m_samples.size() == 1) {
            delta = m_loneDelta;
        } else if (i + 1 == m_samples.size()) {
            delta = m_last;
        } else {
            const int64_t elapsedMs = m_samples[i + 1].timeMs - m_samples[0].timeMs;
            const int64_t target = elapsedMs * m_timescale / 1000;
            delta = static_cast<uint32_t>(std::clamp<int64_t>(target - static_cast<int64_t>(m_duration), 1,
                                                              std::numeric_limits<uint32_t>::max()));
        }
        m_duration += delta;
        m_last = delta;
        return delta;
    }

    uint64_t Duration() const { return m_duration; }

private:
    std::span<const Mp4Sample> m_samples;
    uint32_t m_timescale;
    uint32_t m_loneDelta;
    uint64_t m_duration = 0;
    uint32_t m_last = 0;
};

}  // namespace

std::optional<Mp4Timing> BuildTiming(std::span<const Mp4Sample> samples, uint32_t timescale,
                                     uint32_t loneDelta) {
    if (samples.empty()) return {};
    Mp4Timing timing;
    DeltaWalker walker(samples, timescale, loneDelta);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t delta = walker.DeltaOf(i);
        if (!timing.runs.empty() && timing.runs.back().delta == delta) {
            ++timing.runs.back().count;
        } else {
            timing.runs.push_back({1, delta});
        }
    }
    timing.mediaDuration =
        static_cast<uint32_t>(std::min<uint64_t>(walker.Duration(), std::numeric_limits<uint32_t>::max()));
    return timing;
}

void ComputeBitRates(std::span<const Mp4Sample> samples, uint32_t timescale, uint32_t loneDelta,
                     Mp4AacConfig& aac) {
    DeltaWalker walker(samples, timescale, loneDelta);
    uint64_t total = 0, peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t delta = walker.DeltaOf(i);
        total += samples[i].size;
        if (delta) peak = std::max<uint64_t>(peak, uint64_t{timescale} * samples[i].size * 8 / delta);
    }
    const uint64_t average = walker.Duration() ? total * 8 * timescale / walker.Duration() : 0;
    aac.maxBitRate = static_cast<uint32_t>(std::min<uint64_t>(peak, std::numeric_limits<uint32_t>::max()));
    aac.averageBitRate =
        static_cast<uint32_t>(std::min<uint64_t>(average, std::numeric_limits<uint32_t>::max()));
}

uint32_t ToMovieTime(uint64_t mediaDuration, uint32_t timescale) {
    if (timescale == 0) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(mediaDuration * kMovieTimescale / timescale,
                                                    std::numeric_limits<uint32_t>::max()));
}
