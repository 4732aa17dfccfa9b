// The H.264 sequence parameter set (ITU-T H.264, 7.3.2.1.1), read as far as the cropping.
#include "core/bit_reader.h"
#include "core/nal.h"
#include "stream/probe/video_format.h"

namespace {

// The profiles whose parameter sets carry the chroma format, the bit depths and scaling lists.
constexpr uint32_t kHighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 134, 135, 138, 139, 144};

constexpr uint32_t kMaxChromaFormat = 3;
constexpr uint32_t kMaxPicOrderCntType = 2;
constexpr uint32_t kMaxRefFramesInPicOrderCntCycle = 255;

// The probe needs only to pass over the lists; their values, and the default and fall-back
// tables that complete them, matter to a decoder alone.
void DecodeScalingList(BitReader& reader, int size) {
    int64_t last = 8;
    int64_t next = 8;
    for (int j = 0; j < size && next != 0 && !reader.Failed(); ++j) {
        next = ((last + reader.GetSe()) % 256 + 256) % 256;
        if (next != 0) last = next;
    }
}

void DecodeScalingMatrices(BitReader& reader, uint32_t chromaFormat) {
    if (!reader.GetBit()) return;
    const int lists = chromaFormat == 3 ? 12 : 8;
    for (int i = 0; i < lists; ++i) {
        if (reader.GetBit()) DecodeScalingList(reader, i < 6 ? 16 : 64);
    }
}

bool IsHighProfile(uint32_t profile) {
    return std::ranges::find(kHighProfiles, profile) != std::end(kHighProfiles);
}

}  // namespace

std::optional<VideoFormatInfo> ParseH264Sps(ByteSpan unit) {
    if (unit.size() < 2 || H264TypeOf(unit) != H264_NAL_SPS) return {};
    BitReader reader(unit.subspan(1));
    const uint32_t profile = reader.GetBits(8);
    reader.Skip(8);  // constraint flags
    reader.Skip(8);  // level_idc
    reader.GetUe();  // seq_parameter_set_id

    uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    if (IsHighProfile(profile)) {
        chromaFormat = reader.GetUe();
        if (chromaFormat > kMaxChromaFormat) return {};
        if (chromaFormat == 3) separateColourPlanes = reader.GetBit();
        const uint32_t lumaDepth = reader.GetUe();
        const uint32_t chromaDepth = reader.GetUe();
        // Such streams are left to a decoder that the player does not have.
        if (lumaDepth != chromaDepth) return {};
        reader.GetBit();  // qpprime_y_zero_transform_bypass_flag
        DecodeScalingMatrices(reader, chromaFormat);
    }

    reader.GetUe();  // log2_max_frame_num_minus4
    const uint32_t picOrderCntType = reader.GetUe();
    if (picOrderCntType > kMaxPicOrderCntType) return {};
    if (picOrderCntType == 0) {
        reader.GetUe();
    } else if (picOrderCntType == 1) {
        reader.GetBit();
        reader.GetSe();
        reader.GetSe();
        const uint32_t cycle = reader.GetUe();
        if (cycle > kMaxRefFramesInPicOrderCntCycle) return {};
        for (uint32_t i = 0; i < cycle; ++i) reader.GetSe();
    }

    reader.GetUe();   // max_num_ref_frames
    reader.GetBit();  // gaps_in_frame_num_value_allowed_flag
    const int64_t widthInMbs = int64_t{reader.GetUe()} + 1;
    const int64_t heightInMapUnits = int64_t{reader.GetUe()} + 1;
    const int64_t frameMbsOnly = reader.GetBit();
    if (!frameMbsOnly) reader.GetBit();  // mb_adaptive_frame_field_flag
    reader.GetBit();                     // direct_8x8_inference_flag
    int64_t crop[4] = {};                // left, right, top, bottom
    if (reader.GetBit()) {
        for (int64_t& offset : crop) offset = reader.GetUe();
    }
    if (reader.Failed()) return {};

    // The offsets count chroma samples, and field pairs when the frame is coded as two fields.
    const uint32_t chromaArrayType = separateColourPlanes ? 0 : chromaFormat;
    const int64_t cropUnitX = chromaArrayType == 1 || chromaArrayType == 2 ? 2 : 1;
    const int64_t cropUnitY = (chromaArrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const int64_t width = widthInMbs * 16 - cropUnitX * (crop[0] + crop[1]);
    const int64_t height = (2 - frameMbsOnly) * heightInMapUnits * 16 - cropUnitY * (crop[2] + crop[3]);
    return PlausibleFormat(width, height, VIDEO_CODEC_H264);
}
