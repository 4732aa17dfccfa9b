// The window messages that the player and its threads send to the control window, and the values
// that they carry. docs/hosting.md says which handler each one goes to.
#pragma once

#include <cstdint>

// The numbers are WM_USER plus an offset. lParam is 0 unless a comment says otherwise.
enum PlayerMessage : uint32_t {
    WM_PLAYER_VIDEO_READY = 0x401,
    WM_PLAYER_AUDIO_READY = 0x402,
    WM_PLAYER_VIDEO_SOCK_RESTART = 0x403,
    WM_PLAYER_AUDIO_SOCK_RESTART = 0x404,
    WM_PLAYER_SPEAK_SOCK_RESTART = 0x405,
    WM_PLAYER_RECORD_STATE = 0x406,     // RecordState
    WM_PLAYER_SNAPSHOT_RESULT = 0x407,  // SnapshotResult
    WM_PLAYER_P2P_CONNECTED = 0x40C,    // 1; lParam: 1 video, 2 audio
    WM_PLAYER_CONNECT_STATUS = 0x40D,   // StreamErrorCode
    WM_PLAYER_DZOOM_EXIT = 0x40E,       // 8
    WM_PLAYER_STREAM_STATUS = 0x40F,    // StreamStatus
    WM_PLAYER_VIDEO_RESTART = 0x411,    // in playback, the time to go on from
    WM_PLAYER_AUDIO_RESTART = 0x412,    // in playback, the time to go on from
    WM_PLAYER_RECONNECT = 0x414,
    WM_PLAYER_SPLIT_RECORD = 0x416,       // SplitReason; lParam for SPLIT_ENCODER: the file's seconds
    WM_PLAYER_REGION_SELECT = 0x417,      // the region's index
    WM_PLAYER_DOWNLOAD_PROGRESS = 0x418,  // percent, or a DownloadProgress
    WM_PLAYER_RESIZED = 0x419,            // 1
    WM_PLAYER_CHECK_MIC = 0x41A,
    WM_PLAYER_TALK_FAILED = 0x41C,  // 1
    WM_PLAYER_RESTART_GRAPH = 0x41D,
    WM_PLAYER_FRAME_RATE = 0x41E,  // the seconds that the last 1,000 frames spanned
    WM_PLAYER_RESET_FLUENCY = 0x41F,
    WM_PLAYER_RECORD_STOP = 0x420,
    WM_PLAYER_AREA_DRAWN = 0x421,
    WM_PLAYER_PTZ_COVER_EDIT = 0x422,  // 2 begun by script, 1 drawn with the mouse, 0 ended
    WM_PLAYER_AC_WB_CHANGED = 0x423,   // compensation 1 moved, 11 picked; white balance 2 moved, 12 picked
    WM_PLAYER_GRAPH_NOTIFY = 0x464,    // arrives at the video window
};

// The timers that the player sets on the control window.
enum PlayerTimer : uint32_t {
    TIMER_RECONNECT = 1,
    TIMER_RECORD_SPLIT = 3,
    TIMER_CHECK_MIC = 4,
    TIMER_FLUENCY = 5,
};

enum StreamErrorCode : int32_t {
    STREAM_ERR_NONE = 0,
    STREAM_ERR_CONNECT = 1,
    STREAM_ERR_AUTH = 2,
    STREAM_ERR_UNAVAILABLE = 3,
    STREAM_ERR_DEVICE = 4,
    STREAM_ERR_LIMIT = 5,
    STREAM_ERR_BANDWIDTH = 6,
    STREAM_ERR_KEY_CHANGED = 7,
};

enum StreamStatus : int32_t {
    STREAM_STOPPED = 0,
    STREAM_RUNNING = 1,
    STREAM_CONNECTION_LIMIT = 2,
    STREAM_FINISHED = 3,
    STREAM_KEY_CHANGED = 4,
};

enum RecordState : int32_t {
    RECORD_STOPPED = 0,
    RECORD_DISK_FULL = 3,
    RECORD_STOPPED_NO_FOLDER = 5,
    RECORD_EMPTY_FILE = 6,
    RECORD_PATH_FALLBACK = 7,
    RECORD_DISK_UNAVAILABLE = 8,
};

enum SnapshotResult : int32_t {
    SNAPSHOT_OK = 0,
    SNAPSHOT_FAILED = 1,
    SNAPSHOT_NO_VIDEO = 2,
    SNAPSHOT_DISK_FULL = 3,
    SNAPSHOT_PATH_FALLBACK = 7,
};

enum SplitReason : int32_t {
    SPLIT_HOURLY = 0,
    SPLIT_ENCODER = 1,  // the file reached its size limit, or the stream's time jumped
    SPLIT_FORMAT_CHANGE = 2,
};

enum DownloadProgress : int32_t {
    DOWNLOAD_PATH_FALLBACK = -2,
    DOWNLOAD_FAILED = -1,
    DOWNLOAD_DONE = 100,
};

// What a mouse press is doing. The player sends it to itself as the wParam of WM_SETCURSOR.
enum CursorKind : int32_t {
    CURSOR_IDLE = 0,
    CURSOR_CREATE = 1,
    CURSOR_MOVE = 2,
    CURSOR_FULL = 3,
    CURSOR_SIZE_NESW = 4,
    CURSOR_SIZE_NWSE = 5,
    CURSOR_SIZE_NS = 6,
    CURSOR_SIZE_WE = 7,
    CURSOR_CROSS = 8,
    CURSOR_ZOOM = 9,
    CURSOR_ZOOM_DRAG = 10,
    CURSOR_SHAPE_IDLE = 12,
    CURSOR_SHAPE_DRAW = 13,
    CURSOR_SHAPE_MOVE = 14,
    CURSOR_DENIED = 15,
    CURSOR_CORNER_1 = 16,
    CURSOR_CORNER_2 = 17,
    CURSOR_CORNER_3 = 18,
    CURSOR_CORNER_4 = 19,
};
