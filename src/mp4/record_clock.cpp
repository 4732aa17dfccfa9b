/*
 * Checks whether an access unit may open a recording, and maps the camera's raw milliseconds onto
 * one time line. OnVideo owns the state: it sets the base at the first unit, counts wraps and
 * remembers the last raw time. OnAudio only reads that state, so its answer depends on the video
 * seen before it.
 */
#include "mp4/record_clock.h"

#include <cstdlib>

#include "core/nal.h"
#include "core/strings.h"

namespace {

constexpr int kMaxWraps = 7;

size_t StartCodeLength(ByteSpan unit) {
    if (unit.size() >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) return 4;
    if (unit.size() >= 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return 3;
    return 0;
}

}  // namespace

int64_t ParseTimeText(std::string_view text) { return ParseDecimal(text); }

bool StartsRecording(VideoCodecType codec, ByteSpan unit) {
    const size_t startCode = StartCodeLength(unit);
    // A bare start code is refused, so the type functions get at least one byte of the NAL unit.
    if (startCode == 0 || unit.size() <= startCode) return false;
    const ByteSpan nal = unit.subspan(startCode);
    if (codec == VIDEO_CODEC_H265) {
        const int type = H265TypeOf(nal);
        // IDR_W_RADL, IDR_N_LP, VPS, SPS, PPS
        return type == 19 || type == 20 || type == H265_NAL_VPS || type == H265_NAL_SPS ||
               type == H265_NAL_PPS;
    }
    const int type = H264TypeOf(nal);
    return type == H264_NAL_IDR || type == H264_NAL_SPS || type == H264_NAL_PPS;
}

ByteSpan WithoutLeadingDelimiter(ByteSpan unit) {
    static constexpr uint8_t kDelimiter[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0};
    return StartsWith(unit, kDelimiter) ? unit.subspan(sizeof kDelimiter) : unit;
}

// Multiplying before dividing keeps the fraction: 3 wraps give 286,331,153 ms, while 3 times the
// rounded period would give 286,331,151.
int64_t WrapOffsetMs(int wraps) { return wraps * (int64_t{1} << 33) / 90; }

VideoTime RecordClock::OnVideo(int64_t rawMs) {
    if (m_baseMs < 0) m_baseMs = m_lastMs = rawMs;
    bool jumped = rawMs - m_lastMs > kMaxTimeStepMs;
    // From 95,443,700 to 10 the sum below is 27, so it is a wrap; from 5,000 to 4,960 it is
    // 95,443,677, so it is a jump.
    if (!jumped && rawMs < m_lastMs) {
        // Far enough back to be the clock's wrap, or else a jump backwards.
        if (rawMs - m_lastMs + kClockPeriodMs > kMaxTimeStepMs) {
            jumped = true;
        } else {
            ++m_wraps;
        }
    }
    // Moved even on a jump, so the next unit is measured from the new time.
    m_lastMs = rawMs;
    if (jumped) return {VideoTimeKind::Jumped};
    if (m_wraps > kMaxWraps) m_wraps = 0;
    const int64_t corrected = rawMs + WrapOffsetMs(m_wraps);
    if (corrected - m_baseMs < 0) return {VideoTimeKind::Early};
    m_elapsedMs = corrected - m_baseMs;
    return {VideoTimeKind::Accepted, corrected};
}

int64_t RecordClock::OnAudio(int64_t rawMs) const {
    const int64_t reference = m_lastMs + WrapOffsetMs(m_wraps);
    int64_t best = rawMs + WrapOffsetMs(m_wraps);
    // With the last picture at 10 after one wrap, audio at 95,443,700 fits best with 0 wraps, 27
    // ms away.
    for (const int wraps : {m_wraps - 1, m_wraps + 1}) {
        if (wraps < 0) continue;
        const int64_t candidate = rawMs + WrapOffsetMs(wraps);
        if (std::abs(candidate - reference) < std::abs(best - reference)) best = candidate;
    }
    return best;
}
