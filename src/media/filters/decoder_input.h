// What the decoder filter makes of the bytes of one input sample.
#pragma once

#include "core/bytes.h"

struct DecoderInput {
    ByteSpan accessUnit;      // without the prefixes
    bool decodeOnly = false;  // decoded for the pictures that follow, but not shown
};

// Takes off the decode-only prefix, then an access unit delimiter 00 00 00 01 09 F0; nothing else.
DecoderInput ParseDecoderInput(ByteSpan sample);

// Too short for a start code and a unit header: a pump's filler, which only keeps a clock moving.
inline bool IsFillerSample(ByteSpan sample) { return sample.size() < 5; }
