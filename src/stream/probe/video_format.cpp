#include "stream/probe/video_format.h"

#include "core/nal.h"

namespace {

constexpr uint8_t kJpegStart[] = {0xFF, 0xD8};
constexpr uint8_t kJpegMarker = 0xFF;
constexpr uint8_t kJpegEndOfImage = 0xD9;
constexpr uint8_t kJpegBaselineFrame = 0xC0;
constexpr size_t kFrameHeaderEnd = 9;  // from the marker to the end of the width

// More than any parameter set needs up to its picture size, and a bound on what a broken frame
// makes us copy.
constexpr size_t kMaxParameterSetBytes = 1'024;

// The units read by their headers alone. Each test also refuses the other codec's units: an
// H.265 SPS is 42 01, which H.264 reads as a partition of a slice, and no H.264 SPS reads as an
// H.265 unit of the base layer.
bool IsH264Sps(ByteSpan unit) {
    const bool referenced = (unit[0] & 0x60) != 0;
    return (unit[0] & 0x80) == 0 && referenced && H264TypeOf(unit) == H264_NAL_SPS;
}

bool IsH265Sps(ByteSpan unit) { return unit.size() >= 2 && unit[0] == 0x42 && unit[1] == 0x01; }

}  // namespace

std::optional<VideoFormatInfo> PlausibleFormat(int64_t width, int64_t height, VideoCodecType codec) {
    if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide) return {};
    return VideoFormatInfo{
        .width = static_cast<int32_t>(width), .height = static_cast<int32_t>(height), .codec = codec};
}

std::optional<VideoFormatInfo> ParseJpegSize(ByteSpan frame) {
    if (!StartsWith(frame, kJpegStart)) return {};
    size_t at = 0;
    while (at + 1 < frame.size()) {
        const uint8_t marker = frame[at + 1];
        if (frame[at] != kJpegMarker || marker == kJpegStart[1] || marker == kJpegMarker) {
            ++at;
        } else if (marker == kJpegEndOfImage) {
            return {};
        } else if (marker == kJpegBaselineFrame) {
            if (at + kFrameHeaderEnd > frame.size()) return {};
            const auto height = ReadBigEndian<uint16_t>(frame, at + 5);
            const auto width = ReadBigEndian<uint16_t>(frame, at + 7);
            return PlausibleFormat(width, height, VIDEO_CODEC_MJPEG);
        } else {
            if (at + 4 > frame.size()) return {};
            at += 2 + size_t{ReadBigEndian<uint16_t>(frame, at + 2)};
        }
    }
    return {};
}

std::optional<VideoFormatInfo> FindVideoFormat(ByteSpan frame) {
    if (StartsWith(frame, kJpegStart)) return ParseJpegSize(frame);
    for (ByteSpan rest = frame, unit; !(unit = TakeNalUnit(rest)).empty();) {
        const bool h264 = IsH264Sps(unit);
        if (!h264 && !IsH265Sps(unit)) continue;
        const Bytes plain =
            RemoveEmulationPrevention(unit.first(std::min(unit.size(), kMaxParameterSetBytes)));
        return h264 ? ParseH264Sps(plain) : ParseH265Sps(plain);
    }
    return {};
}
