// What a video frame tells of its format: the sequence parameter set of H.264 or H.265, or the
// frame header of a JPEG picture.
#pragma once

#include <optional>

#include "core/bytes.h"
#include "vkcamera/values.h"

// Pictures beyond this on either side come from a broken parameter set, not from a camera.
inline constexpr int32_t kMaxPictureSide = 16'384;

// The format when the size lies within 1 to kMaxPictureSide on both sides.
std::optional<VideoFormatInfo> PlausibleFormat(int64_t width, int64_t height, VideoCodecType codec);

// Each takes one NAL unit, its header included and its emulation prevention removed, and gives
// the codec and the picture size after cropping; empty when the unit is not such a parameter set
// or does not parse.
std::optional<VideoFormatInfo> ParseH264Sps(ByteSpan unit);
std::optional<VideoFormatInfo> ParseH265Sps(ByteSpan unit);

// The size from the baseline frame header of a picture that begins FF D8. The codec is
// VIDEO_CODEC_MJPEG, though the picture says nothing of how the player asked for it.
std::optional<VideoFormatInfo> ParseJpegSize(ByteSpan frame);

// The format of the first sequence parameter set among the frame's NAL units, or of its JPEG
// header; empty when the frame holds neither, or when its size is 0 or beyond kMaxPictureSide.
std::optional<VideoFormatInfo> FindVideoFormat(ByteSpan frame);
