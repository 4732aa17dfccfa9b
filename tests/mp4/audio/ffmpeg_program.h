// The ffmpeg program as the tests' reference encoder and decoder.
#pragma once

#include <string>

#include "core/bytes.h"

// Runs ffmpeg with these arguments and gives what it writes to its output. When there is an input,
// it is handed over in a temporary file that the arguments name as {in}.
Bytes RunFfmpeg(const std::string& arguments, ByteSpan input = {});

// Mono 16-bit PCM of a sine tone, as ffmpeg makes it.
Bytes ToneS16(int hz, int rate, double seconds, int channels = 1);

// Counted over the middle of the samples of one channel, away from the codecs' start and end.
double PitchOf(ByteSpan pcm, int rate, int channels = 1);

// The signal-to-noise ratio of the test against the reference, in dB, over the common length.
double SnrDb(ByteSpan reference, ByteSpan test);
