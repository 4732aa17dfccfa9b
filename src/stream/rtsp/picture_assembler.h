#pragma once

#include <map>
#include <set>
#include <string>

#include "core/bytes.h"
#include "vkcamera/values.h"

// Joins NAL units into frames: the parameter sets and SEI gathered since the last picture, then the
// slices of one picture, each unit behind a start code.
class PictureAssembler {
public:
    // A camera that announces its parameter sets in the SDP may never send them. They are then put
    // in front of every key picture, because a decoder or a recording may begin at any of them.
    PictureAssembler(VideoCodecType codec, const std::vector<Bytes>& announcedSets);

    // The unit is not empty.
    void Add(ByteSpan unit);

    // Empty when no slice has come, and for a picture that exceeds a frame's capacity.
    Bytes TakePicture();

private:
    // By their type, which is also the order that a decoder needs; with start codes.
    using ParameterSets = std::map<int, Bytes>;

    void BeginPicture(ByteSpan firstSlice);
    void AppendGathered(ByteSpan units);
    void AppendToPicture(ByteSpan unit);

    VideoCodecType m_codec;
    ParameterSets m_knownSets;  // empty when the SDP announced none
    Bytes m_waiting;            // units that travel in front of the next slice
    Bytes m_picture;
    std::set<std::string> m_setsInPicture;
    bool m_hasSlice = false;
    bool m_tooLarge = false;
};
