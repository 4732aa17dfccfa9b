// The cutting of the cameras' audio chunks into the frames and samples that a recording keeps.
#pragma once

#include <cstdint>
#include <optional>

#include "core/audio_headers.h"
#include "core/bytes.h"

struct LayerIIHeader {
    uint32_t sampleRate;
    int channels;
    size_t frameSize;  // with the header, as the bit rate and padding give it
};

inline constexpr size_t kLayerIIHeaderSize = 4;

// Empty unless the bytes begin with the header of an MPEG-1, MPEG-2 or MPEG-2.5 Layer II frame of
// a known bit rate.
std::optional<LayerIIHeader> ParseLayerIIHeader(ByteSpan bytes);

// Takes one whole Layer II frame off the front of the bytes; empty when there is none. A frame
// is as long as its header says, whatever its data holds.
ByteSpan TakeLayerIIFrame(ByteSpan& bytes);

// The chunk without the WAVE header that each chunk carries when `waveHeader` is set; empty when
// the chunk is no longer than that header.
ByteSpan WithoutWaveHeader(ByteSpan chunk, bool waveHeader);

// Milliseconds for `samples` at `rate`, rounded to the nearest, also for negative counts.
int64_t SamplesToMs(int64_t samples, uint32_t rate);
