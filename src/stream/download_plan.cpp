/*
 * Does the arithmetic of a download: the text of its request, its progress, the size limit of its
 * file, the times of its frames and the heads of the finished file's boxes. Only the timeline
 * keeps state between calls. Each picture moves it on, and sound is placed relative to the last
 * picture without moving it, so a picture has to come first.
 */
#include "stream/download_plan.h"

#include <algorithm>
#include <cstdlib>

#include "core/strings.h"
#include "mp4/record_clock.h"

bool IsPictureDownload(int32_t type) { return type == DOWNLOAD_PICTURE_1 || type == DOWNLOAD_PICTURE_2; }

int32_t DownloadMediaTypeOf(int32_t type) {
    return IsPictureDownload(type) || type == DOWNLOAD_RECORDING ? type : -1;
}

std::string DownloadRequestJson(const DownloadRequest& request) {
    // A picture is asked for by a span of no length: its one time is both start and end.
    const bool picture = IsPictureDownload(request.type);
    const int32_t start = picture ? request.pictureTime : request.startTime;
    const int32_t end = picture ? request.pictureTime : request.endTime;
    return Format(
        "{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"get\",\"download\":{\"client_id\":%d,"
        "\"channels\":[%d],\"start_time\":\"%d\",\"end_time\":\"%d\",\"file_id\":\"%s\",\"event_type\":[\"%"
        "d\"],"
        "\"media_type\":%d}}}",
        request.clientId, 0, start, end, request.fileId.c_str(), request.eventType,
        DownloadMediaTypeOf(request.type));
}

int32_t DownloadPercent(uint64_t received, int32_t expected) {
    if (expected <= 0) return 0;
    const uint64_t percent = received * 100 / static_cast<uint64_t>(expected);
    // Held at 99, so received bytes alone never report completion: 500 of 2000 gives 25, and 2000
    // of 2000 gives 99.
    return static_cast<int32_t>(std::min<uint64_t>(percent, 99));
}

bool FitsDownloadFile(uint64_t written, size_t more) {
    // The first test keeps the subtraction from wrapping below zero. With a limit of 1000 and 900
    // written, 100 more fit and 101 do not.
    return written <= kMaxDownloadMediaBytes && more <= kMaxDownloadMediaBytes - written;
}

DownloadTime DownloadTimeline::Video(int64_t rawMs) {
    if (!m_lastRawMs) {
        m_lastRawMs = rawMs;
        m_lastMs = rawMs;
        return {rawMs, false};
    }
    // How far the clock moved on, across its wraps; more than half its period is a step back.
    const int64_t ahead = ((rawMs - *m_lastRawMs) % kClockPeriodMs + kClockPeriodMs) % kClockPeriodMs;
    const bool jumped = ahead > kMaxTimeStepMs && ahead < kClockPeriodMs / 2;
    // A step back advances by the last ordinary step instead, so the file's time never runs
    // backwards. With a period of 1000, going from 990 to 30 is 40 ahead, while going from 30 to
    // 990 is 960 ahead and so a step back.
    int64_t advance = m_stepMs;
    if (ahead <= kMaxTimeStepMs) {
        advance = ahead;
        if (ahead > 0) m_stepMs = ahead;
    } else if (jumped) {
        advance = ahead;
    }
    m_lastRawMs = rawMs;
    m_lastMs += advance;
    return {m_lastMs, jumped};
}

std::optional<int64_t> DownloadTimeline::Audio(int64_t rawMs) const {
    if (!m_lastRawMs) return std::nullopt;
    // The sound may lie across a wrap from the last picture: the nearest reading counts.
    int64_t best = rawMs - *m_lastRawMs;
    // With a period of 1000 and the last picture at raw 990, sound at raw 10 differs by -980,
    // -1980 or 20; 20 wins, and the sound lies 20 ms after the picture.
    for (const int64_t shifted : {best - kClockPeriodMs, best + kClockPeriodMs}) {
        if (std::llabs(shifted) < std::llabs(best)) best = shifted;
    }
    return m_lastMs + best;
}

std::optional<Mp4BoxHead> ParseMp4BoxHead(ByteSpan bytes, uint64_t remaining) {
    if (bytes.size() < 8) return std::nullopt;
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    Mp4BoxHead head{word(4), word(0), 8};
    // A size of 1 means that the real size follows the type in 64 bits, which makes the head 16
    // bytes long.
    if (head.size == 1) {
        if (bytes.size() < 16) return std::nullopt;
        head.size = static_cast<uint64_t>(word(8)) << 32 | word(12);
        head.headLength = 16;
    } else if (head.size == 0) {
        head.size = remaining;  // runs to the end of the file
    }
    // A size below the head's own length would keep a caller that walks from box to box from
    // moving on properly; one beyond the remaining bytes means a box cut short.
    if (head.size < head.headLength || head.size > remaining) return std::nullopt;
    return head;
}
