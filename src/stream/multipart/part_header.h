// The header lines of the parts that the camera sends in a multipart session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kDeviceBoundary = "----device-stream-boundary--";
// A header value is shorter; a longer one is refused.
inline constexpr size_t kMaxHeaderValueLength = 511;

enum PartContentType : int32_t {
    PART_JSON = 0,
    PART_VIDEO_TS = 1,
    PART_AUDIO_TS = 2,
    PART_JPEG = 3,
    PART_AVC = 4,
    PART_UNKNOWN = 5,
};

struct PartHeader {
    PartContentType contentType = PART_UNKNOWN;
    int32_t contentLength = -1;
    int32_t sessionId = -1;
    int32_t encrypted = 0;  // non-zero: the body is encrypted
    int32_t videoFrameType = -1;
    int64_t sequence = -1;
    bool afterJunk = false;  // text other than blank lines came before its boundary
};

// The text after the first colon behind the name, without the blanks in front, up to the first CR.
// Empty when the line lacks the name or the colon, or the value is too long.
std::optional<std::string> GetHeaderValue(std::string_view line, std::string_view name);

// Takes the first of the known names that the line holds; other lines change nothing.
void ApplyPartHeaderLine(PartHeader& header, std::string_view line);
