// What a download of a stored recording or picture asks the camera for, and the arithmetic of
// its file: the progress, the time line and the size that the MP4 writer can hold. Apart from
// Windows: values in, values out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "vkcamera/values.h"

// Everything that the player tells the download object for one download.
struct DownloadRequest {
    int32_t type = DOWNLOAD_PICTURE_2;  // DownloadMediaType
    std::string fileId;                 // ANSI; the player refuses texts that could leave a JSON string
    int32_t startTime = 0;              // of a recording, calendar seconds
    int32_t endTime = 0;
    int32_t pictureTime = 0;  // of a picture: its start and its end
    int32_t eventType = 0;
    int32_t clientId = 0;
    int32_t size = 0;   // the bytes that the page expects: a picture's length, the progress's whole
    std::wstring path;  // the target file
};

inline constexpr int32_t kDownloadWindowSize = 40;
// The camera's data window is acknowledged every so many parts.
inline constexpr int64_t kDownloadAckStep = 20;
// Pictures move from the socket into the file in blocks of this size.
inline constexpr size_t kPictureBlockBytes = 102'400;
// Media given to the MP4 writer stop here, well inside its 32-bit offsets: the index, the sound
// and the boxes still have to fit behind the pictures.
inline constexpr uint64_t kMaxDownloadMediaBytes = 2'048'000'000;

// Pictures send their time as both ends; any kind but the three is media type -1.
bool IsPictureDownload(int32_t type);
int32_t DownloadMediaTypeOf(int32_t type);

// The JSON of the request, which goes in a client part with the data window.
std::string DownloadRequestJson(const DownloadRequest& request);

// Percent of the expected size: below 100 until the file is whole, 0 without a size.
int32_t DownloadPercent(uint64_t received, int32_t expected);

// Whether this many more bytes of media still fit the file.
bool FitsDownloadFile(uint64_t written, size_t more);

struct DownloadTime {
    int64_t ms;   // on the file's line
    bool jumped;  // so far ahead that a recorder takes it for the end of its file
};

// A recording downloaded into one file has one time line: the clock's wraps are followed, a jump
// ahead keeps its gap, as the recording has it, and a jump back becomes one ordinary step. Sound
// follows the pictures' line.
class DownloadTimeline {
public:
    DownloadTime Video(int64_t rawMs);
    // Empty before the first picture.
    std::optional<int64_t> Audio(int64_t rawMs) const;

private:
    std::optional<int64_t> m_lastRawMs;
    int64_t m_lastMs = 0;
    int64_t m_stepMs = 40;  // of the last ordinary step
};

// The head of one box at the top level of an MP4 file: its four-character type and its size,
// a 64-bit size included. Empty when the bytes are too few or the size is impossible.
struct Mp4BoxHead {
    uint32_t type;
    uint64_t size;
    size_t headLength;
};
inline constexpr size_t kMp4BoxHeadBytes = 16;
std::optional<Mp4BoxHead> ParseMp4BoxHead(ByteSpan bytes, uint64_t remaining);
inline constexpr uint32_t kMp4MoovType = 0x6D6F6F76;
inline constexpr uint32_t kMp4MdatType = 0x6D646174;
