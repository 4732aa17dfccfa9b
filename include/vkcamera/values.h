// The value sets that the player's properties take and report.
#pragma once

#include <cstdint>

// Decides how text results leave the player: see CVKCameraBase::SetBrowserType.
enum _BROWSER_TYPE : int32_t { BROWSER_TYPE_IE = 0, BROWSER_TYPE_OTHER = 1 };

enum _FILE_TYPE : int32_t { FILE_TYPE_VIDEO = 0, FILE_TYPE_PICTURE = 2 };

enum PlayMode : int32_t { PLAY_MODE_NONE = 0, PLAY_MODE_LIVE = 1, PLAY_MODE_PLAYBACK = 2 };

// Every value other than CONNECTION_RTSP means HTTP.
enum ConnectionType : int32_t { CONNECTION_HTTP = 0, CONNECTION_RTSP = 1 };

enum StreamResolution : int32_t {
    RESOLUTION_VGA = 0,
    RESOLUTION_QVGA = 1,
    RESOLUTION_HD = 2,
    RESOLUTION_THIRD = 3,
};

enum FluencyMode : int32_t {
    FLUENCY_REALTIME = 0,  // pictures are shown as they arrive
    FLUENCY_LEVEL_1 = 1,   // behaves as FLUENCY_REALTIME
    FLUENCY_SMOOTH = 2,    // pictures are shown 200 ms later, at the pace of their time stamps
};

enum VideoCodecType : int32_t { VIDEO_CODEC_MJPEG = 0, VIDEO_CODEC_H264 = 2, VIDEO_CODEC_H265 = 4 };

// A camera's WAVE header supplies its format tag as the codec, so other numbers can occur.
enum AudioCodecType : int32_t {
    AUDIO_CODEC_PCM = 0,
    AUDIO_CODEC_MPEG = 1,
    AUDIO_CODEC_AAC = 2,
    AUDIO_CODEC_G711A = 6,
    AUDIO_CODEC_G711U = 7,
    AUDIO_CODEC_IMA_ADPCM = 17,
    AUDIO_CODEC_G726 = 69,
};

enum DownloadMediaType : int32_t { DOWNLOAD_RECORDING = 0, DOWNLOAD_PICTURE_1 = 1, DOWNLOAD_PICTURE_2 = 2 };

// MotionDetection's argument: only this mode edits the motion rectangles.
enum MotionDetectionMode : int32_t { MOTION_DETECTION_OFF = 0, MOTION_DETECTION_EDIT = 2 };

// The way a line may be crossed. For an over-line, A to B is "right" and B to A is "left".
enum DetectDirection : int32_t { DETECT_A_TO_B = 1, DETECT_B_TO_A = 2, DETECT_BOTH = 3 };

struct VideoFormatInfo {
    int32_t width = 0;
    int32_t height = 0;
    VideoCodecType codec = VIDEO_CODEC_MJPEG;
    StreamResolution resolution = RESOLUTION_VGA;

    bool IsKnown() const { return width > 0 && height > 0; }
    friend bool operator==(const VideoFormatInfo&, const VideoFormatInfo&) = default;
};
