// Where a moov box goes. Every new one is written where no reader that the mdat size leads can
// see it half made, and only then does the mdat size lead to it: whatever the moment the process
// ends at, the file plays up to its last checkpoint.
#pragma once

#include <cstdint>

#include "mp4/writer/boxes.h"
#include "mp4/writer/mp4_writer.h"

// The bytes that the movie takes in the file.
uint64_t MeasureMoov(const Mp4Movie& movie);

// Whether `size` bytes at `at`, with a free box header after them, stay before every live moov or
// behind all of them and the free box header that follows the last.
bool ClearOfLiveMoovs(const Mp4WriterContext& ctx, uint64_t at, uint64_t size);

// Writes the movie at `at` and lets the mdat size lead to it. When that would write over a live
// moov, a copy behind them all becomes the live one first, so that the file never holds more than
// its data, the reserve and two moovs. At the close a free box always follows the moov; otherwise
// only when something lies beyond it. False when a write failed on the way or when the mdat size
// cannot reach so far; the close then writes the moov where it belongs all the same.
bool PlaceMoov(Mp4WriterContext& ctx, const Mp4Movie& movie, uint64_t at, bool closing);

// The first position behind the live moovs and the free box header that may follow the last.
uint64_t BehindLiveMoovs(const Mp4WriterContext& ctx);
