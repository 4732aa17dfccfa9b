#include "stream/rtsp/picture_assembler.h"

#include <utility>

#include "core/frame.h"
#include "core/nal.h"

namespace {

enum class UnitKind { KeySlice, Slice, ParameterSet, Sei, Delimiter, Other };

int TypeOf(VideoCodecType codec, ByteSpan unit) {
    return codec == VIDEO_CODEC_H265 ? H265TypeOf(unit) : H264TypeOf(unit);
}

UnitKind KindOf(VideoCodecType codec, ByteSpan unit) {
    const int type = TypeOf(codec, unit);
    if (codec == VIDEO_CODEC_H265) {
        if (type >= H265_NAL_FIRST_IRAP && type <= H265_NAL_LAST_IRAP) return UnitKind::KeySlice;
        if (type >= H265_NAL_VPS && type <= H265_NAL_PPS) return UnitKind::ParameterSet;
        if (type == H265_NAL_PREFIX_SEI || type == H265_NAL_SUFFIX_SEI) return UnitKind::Sei;
        if (type == H265_NAL_AUD) return UnitKind::Delimiter;
    } else {
        if (type == H264_NAL_IDR) return UnitKind::KeySlice;
        if (type == H264_NAL_SPS || type == H264_NAL_PPS) return UnitKind::ParameterSet;
        if (type == H264_NAL_SEI) return UnitKind::Sei;
        if (type == H264_NAL_AUD) return UnitKind::Delimiter;
    }
    return IsSlice(codec, unit) ? UnitKind::Slice : UnitKind::Other;
}

void AppendUnit(Bytes& target, ByteSpan unit) {
    Append(target, kStartCode);
    Append(target, unit);
}

}  // namespace

PictureAssembler::PictureAssembler(VideoCodecType codec, const std::vector<Bytes>& announcedSets)
    : m_codec(codec) {
    for (const Bytes& unit : announcedSets) {
        if (unit.empty() || KindOf(codec, unit) != UnitKind::ParameterSet) continue;
        AppendUnit(m_knownSets[TypeOf(codec, unit)], unit);
    }
}

void PictureAssembler::Add(ByteSpan unit) {
    const UnitKind kind = KindOf(m_codec, unit);
    // The frame's own bounds tell all that a delimiter does.
    if (kind == UnitKind::Delimiter) return;

    const bool isSlice = kind == UnitKind::KeySlice || kind == UnitKind::Slice;
    if (isSlice && !m_hasSlice) BeginPicture(unit);
    if (isSlice || (kind == UnitKind::Other && m_hasSlice)) {
        AppendGathered(std::exchange(m_waiting, {}));
        AppendToPicture(unit);
    } else {
        if (m_waiting.size() + unit.size() > kFrameCapacity) m_waiting.clear();
        AppendUnit(m_waiting, unit);
    }
}

Bytes PictureAssembler::TakePicture() {
    if (m_tooLarge) m_picture.clear();
    m_hasSlice = m_tooLarge = false;
    m_setsInPicture.clear();
    return std::exchange(m_picture, {});
}

// Sets that the stream sends replace the announced ones, which may be out of date.
void PictureAssembler::BeginPicture(ByteSpan firstSlice) {
    m_hasSlice = true;
    if (m_knownSets.empty()) return;

    ParameterSets sent;
    Bytes others;
    for (ByteSpan rest = m_waiting, unit; !(unit = TakeNalUnit(rest)).empty();) {
        const bool isSet = KindOf(m_codec, unit) == UnitKind::ParameterSet;
        AppendUnit(isSet ? sent[TypeOf(m_codec, unit)] : others, unit);
    }
    for (const auto& [type, sets] : sent) m_knownSets[type] = sets;
    if (KindOf(m_codec, firstSlice) != UnitKind::KeySlice || sent.size() == m_knownSets.size()) return;

    for (const auto& [type, sets] : m_knownSets) AppendGathered(sets);
    m_waiting = std::move(others);
}

// Some servers repeat the parameter sets before every slice of a key picture. Whoever reads the
// frame would take each repeat for the beginning of another picture.
void PictureAssembler::AppendGathered(ByteSpan units) {
    for (ByteSpan unit; !m_tooLarge && !(unit = TakeNalUnit(units)).empty();) {
        const bool isSet = KindOf(m_codec, unit) == UnitKind::ParameterSet;
        if (!isSet || m_setsInPicture.emplace(AsText(unit)).second) AppendToPicture(unit);
    }
}

void PictureAssembler::AppendToPicture(ByteSpan unit) {
    if (m_picture.size() + sizeof kStartCode + unit.size() > kFrameCapacity) m_tooLarge = true;
    if (!m_tooLarge) AppendUnit(m_picture, unit);
}
