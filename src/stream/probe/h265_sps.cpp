// The H.265 sequence parameter set (ITU-T H.265, 7.3.2.2), read as far as the conformance window.
#include "core/bit_reader.h"
#include "core/nal.h"
#include "stream/probe/video_format.h"

namespace {

constexpr size_t kNalHeaderBits = 16;
constexpr size_t kGeneralProfileAndLevelBits = 96;
constexpr size_t kSubLayerProfileBits = 88;
constexpr size_t kSubLayerLevelBits = 8;
constexpr uint32_t kMaxSubLayers = 8;
constexpr uint32_t kMaxChromaFormat = 3;

void SkipProfileTierLevel(BitReader& reader, uint32_t maxSubLayersMinus1) {
    reader.Skip(kGeneralProfileAndLevelBits);
    bool profilePresent[kMaxSubLayers] = {};
    bool levelPresent[kMaxSubLayers] = {};
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = reader.GetBit();
        levelPresent[i] = reader.GetBit();
    }
    if (maxSubLayersMinus1 > 0) reader.Skip(2 * (kMaxSubLayers - maxSubLayersMinus1));
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) reader.Skip(kSubLayerProfileBits);
        if (levelPresent[i]) reader.Skip(kSubLayerLevelBits);
    }
}

}  // namespace

std::optional<VideoFormatInfo> ParseH265Sps(ByteSpan unit) {
    if (unit.size() < 3 || H265TypeOf(unit) != H265_NAL_SPS) return {};
    BitReader reader(unit);
    reader.Skip(kNalHeaderBits);
    reader.Skip(4);  // sps_video_parameter_set_id
    const uint32_t maxSubLayersMinus1 = reader.GetBits(3);
    reader.Skip(1);  // sps_temporal_id_nesting_flag
    SkipProfileTierLevel(reader, maxSubLayersMinus1);
    reader.GetUe();  // sps_seq_parameter_set_id
    const uint32_t chromaFormat = reader.GetUe();
    if (chromaFormat > kMaxChromaFormat) return {};
    if (chromaFormat == 3) reader.Skip(1);  // separate_colour_plane_flag
    int64_t width = reader.GetUe();
    int64_t height = reader.GetUe();
    if (reader.GetBit()) {
        int64_t window[4];  // left, right, top, bottom
        for (int64_t& offset : window) offset = reader.GetUe();
        width -= (chromaFormat == 1 || chromaFormat == 2 ? 2 : 1) * (window[0] + window[1]);
        height -= (chromaFormat == 1 ? 2 : 1) * (window[2] + window[3]);
    }
    if (reader.Failed()) return {};
    return PlausibleFormat(width, height, VIDEO_CODEC_H265);
}
