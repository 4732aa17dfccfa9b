// The NAL units of H.264 and H.265 in their start-code form (Annex B).
#pragma once

#include "core/bytes.h"
#include "vkcamera/values.h"

enum H264NalType : uint8_t {
    H264_NAL_SLICE = 1,
    H264_NAL_IDR = 5,
    H264_NAL_SEI = 6,
    H264_NAL_SPS = 7,
    H264_NAL_PPS = 8,
    H264_NAL_AUD = 9,
};

enum H265NalType : uint8_t {
    H265_NAL_FIRST_IRAP = 16,
    H265_NAL_IDR_W_RADL = 19,
    H265_NAL_IDR_N_LP = 20,
    H265_NAL_LAST_IRAP = 23,
    H265_NAL_VPS = 32,  // every lower type is a slice
    H265_NAL_SPS = 33,
    H265_NAL_PPS = 34,
    H265_NAL_AUD = 35,
    H265_NAL_PREFIX_SEI = 39,
    H265_NAL_SUFFIX_SEI = 40,
};

inline constexpr uint8_t kStartCode[] = {0, 0, 0, 1};

// A unit is never empty.
inline int H264TypeOf(ByteSpan unit) { return unit[0] & 0x1F; }
inline int H265TypeOf(ByteSpan unit) { return unit[0] >> 1 & 0x3F; }

bool IsSlice(VideoCodecType codec, ByteSpan unit);

// Takes the next unit off the front of the bytes and returns it without its start code; empty when
// there is none. Start codes of three and of four bytes count.
ByteSpan TakeNalUnit(ByteSpan& bytes);

// True when decoding can begin at this frame: its first unit, delimiters and SEI aside, is a
// parameter set or a slice of a random-access picture.
bool IsRandomAccessFrame(VideoCodecType codec, ByteSpan frame);

// The fast playback's test, which needs no codec: the frame's first unit, read as H.264 and then as
// H.265, is a parameter set or an IDR slice. So a frame that begins with a delimiter is no key frame.
bool IsKeyFrame(ByteSpan frame);

// Turns every 00 00 03 into 00 00.
Bytes RemoveEmulationPrevention(ByteSpan unit);
