// The recorder's view of the camera's stream time: where a recording may begin, and one time line
// for video and audio across the wraps of the cameras' 33-bit 90 kHz clock, which reaches the
// recorder in milliseconds.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bytes.h"
#include "vkcamera/values.h"

// 2^33 / 90: the clock's period in whole milliseconds.
inline constexpr int64_t kClockPeriodMs = 95'443'717;
// A larger step of the stream's time, either way, starts a new file.
inline constexpr int64_t kMaxTimeStepMs = 3000;

// The time texts of the frame records: decimal milliseconds; anything else reads as 0.
int64_t ParseTimeText(std::string_view text);

// True when the access unit may begin a recording: it begins with a start code, and its first NAL
// unit is a parameter set or a slice of an instantaneous refresh picture.
bool StartsRecording(VideoCodecType codec, ByteSpan unit);

// An H.264 access unit delimiter that the cameras put in front of every unit; the file does not
// keep it.
ByteSpan WithoutLeadingDelimiter(ByteSpan unit);

enum class VideoTimeKind {
    Accepted,  // `corrected` is the unit's time on the recording's line
    Jumped,    // the time moved too far: the file should be split, the unit is dropped
    Early,     // before the first unit of the recording: dropped
};

struct VideoTime {
    VideoTimeKind kind;
    int64_t corrected = 0;
};

class RecordClock {
public:
    VideoTime OnVideo(int64_t rawMs);
    // The audio time on the video's line. Audio may cross a wrap a little before or after the
    // video does, so the wrap is chosen that puts it nearest to the last picture.
    int64_t OnAudio(int64_t rawMs) const;

    // Corrected time of the last accepted unit minus the base.
    int64_t ElapsedMs() const { return m_elapsedMs; }
    // The time of the recording's first unit; negative before it.
    int64_t BaseMs() const { return m_baseMs; }
    int Wraps() const { return m_wraps; }

private:
    int64_t m_baseMs = -1;
    int64_t m_lastMs = 0;
    int m_wraps = 0;  // 0..7; the eighth wrap starts again at 0
    int64_t m_elapsedMs = 0;
};

// What the k-th wrap adds: floor(k * 2^33 / 90).
int64_t WrapOffsetMs(int wraps);
