#include "core/nal.h"

namespace {

// The position just after the next 00 00 01, or npos. The search is for the rare byte.
size_t FindUnitStart(ByteSpan bytes) {
    const std::string_view text = AsText(bytes);
    for (size_t one = text.find('\1', 2); one != text.npos; one = text.find('\1', one + 1)) {
        if (bytes[one - 1] == 0 && bytes[one - 2] == 0) return one + 1;
    }
    return text.npos;
}

}  // namespace

bool IsSlice(VideoCodecType codec, ByteSpan unit) {
    if (codec == VIDEO_CODEC_H265) return H265TypeOf(unit) < H265_NAL_VPS;
    return H264TypeOf(unit) >= H264_NAL_SLICE && H264TypeOf(unit) <= H264_NAL_IDR;
}

ByteSpan TakeNalUnit(ByteSpan& bytes) {
    for (size_t start; (start = FindUnitStart(bytes)) != std::string_view::npos;) {
        bytes = bytes.subspan(start);
        const size_t next = FindUnitStart(bytes);
        ByteSpan unit = next == std::string_view::npos ? bytes : bytes.first(next - 3);
        bytes = bytes.subspan(unit.size());
        // No unit ends in a zero byte: such bytes are padding or begin a four-byte start code.
        while (!unit.empty() && unit.back() == 0) unit = unit.first(unit.size() - 1);
        if (!unit.empty()) return unit;
    }
    bytes = {};
    return {};
}

bool IsRandomAccessFrame(VideoCodecType codec, ByteSpan frame) {
    for (ByteSpan unit; !(unit = TakeNalUnit(frame)).empty();) {
        if (codec == VIDEO_CODEC_H265) {
            const int type = H265TypeOf(unit);
            if (type < H265_NAL_VPS) return type >= H265_NAL_FIRST_IRAP && type <= H265_NAL_LAST_IRAP;
            if (type <= H265_NAL_PPS) return true;
        } else {
            const int type = H264TypeOf(unit);
            if (IsSlice(codec, unit)) return type == H264_NAL_IDR;
            if (type == H264_NAL_SPS || type == H264_NAL_PPS) return true;
        }
    }
    return false;
}

bool IsKeyFrame(ByteSpan frame) {
    constexpr size_t kShortest = 5;
    if (frame.size() < kShortest) return false;
    const size_t header = frame[2] == 1 ? 3 : 4;
    if (frame[0] != 0 || frame[1] != 0 || (header == 4 && (frame[2] != 0 || frame[3] != 1))) return false;
    const ByteSpan unit = frame.subspan(header);
    switch (H264TypeOf(unit)) {
    case H264_NAL_SLICE: return false;
    case H264_NAL_IDR:
    case H264_NAL_SPS:
    case H264_NAL_PPS: return true;
    default: break;
    }
    const int type = H265TypeOf(unit);
    return type == H265_NAL_IDR_W_RADL || type == H265_NAL_IDR_N_LP ||
           (type >= H265_NAL_VPS && type <= H265_NAL_PPS);
}

Bytes RemoveEmulationPrevention(ByteSpan unit) {
    Bytes plain;
    plain.reserve(unit.size());
    int zeros = 0;
    for (const uint8_t byte : unit) {
        if (zeros < 2 || byte != 3) plain.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return plain;
}
