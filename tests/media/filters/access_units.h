// Splits an elementary stream, as the ffmpeg program writes it, into the access units that a
// camera sends one to a frame.
#pragma once

#include <vector>

#include "core/nal.h"

inline bool StartsPicture(VideoCodecType codec, ByteSpan unit) {
    // first_mb_in_slice 0, or first_slice_segment_in_pic_flag
    if (codec == VIDEO_CODEC_H265) return unit.size() > 2 && unit[2] & 0x80;
    return unit.size() > 1 && unit[1] & 0x80;
}

inline std::vector<Bytes> AccessUnits(VideoCodecType codec, ByteSpan stream) {
    std::vector<Bytes> units;
    bool hasSlice = false;
    for (ByteSpan unit; !(unit = TakeNalUnit(stream)).empty();) {
        const bool slice = IsSlice(codec, unit);
        if (units.empty() || (hasSlice && (!slice || StartsPicture(codec, unit)))) {
            units.emplace_back();
            hasSlice = false;
        }
        Append(units.back(), kStartCode);
        Append(units.back(), unit);
        hasSlice = hasSlice || slice;
    }
    return units;
}
