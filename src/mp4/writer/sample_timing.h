// Sample durations from the millisecond times at which the samples arrived.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "mp4/writer/boxes.h"

struct Mp4Timing {
    std::vector<Mp4SttsEntry> runs;
    uint32_t mediaDuration = 0;  // in the timescale
};

// Each delta is measured from the first sample, in whole ticks of the timescale, less the duration
// so far, so that neither rounding nor a rate that is no multiple of 1,000 Hz ever accumulates. A
// time that does not advance still gets one tick: decoding times must increase. The last sample
// repeats the delta before it; a lone sample gets `loneDelta`. Empty for no samples.
std::optional<Mp4Timing> BuildTiming(std::span<const Mp4Sample> samples, uint32_t timescale,
                                     uint32_t loneDelta);

// The AAC decoder configuration's peak and mean bit rates over the samples of that timing.
void ComputeBitRates(std::span<const Mp4Sample> samples, uint32_t timescale, uint32_t loneDelta,
                     Mp4AacConfig& aac);

// The track's duration in the movie timescale.
uint32_t ToMovieTime(uint64_t mediaDuration, uint32_t timescale);
