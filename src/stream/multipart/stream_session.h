// One multipart stream session, from the login to its end: preview or playback.
#pragma once

#include "stream/multipart/stream_login.h"
#include "stream/ts/ts_demuxer.h"

enum SessionKind : uint8_t { SESSION_PREVIEW, SESSION_PLAYBACK };

// What the stream object lends a session, on the thread that runs it. The frames arrive through
// ITsSink with the sequence and frame type of their parts.
class IStreamSessionHost : public ITsSink {
public:
    virtual bool Stopping() const = 0;
    // Holds the session while a running graph's queue is full (and, in playback, nothing pauses
    // it). False on a stop.
    virtual bool AwaitRoom() = 0;
    virtual void Pause(uint32_t milliseconds) = 0;
    // The session runs: its id, which the requests of other threads name.
    virtual void OnSessionStarted(int32_t sessionId) = 0;
    // Playback: the camera has sent all of the recording; the pumps report its end.
    virtual void OnFinished() = 0;
    virtual bool VideoQueueEmpty() = 0;
    virtual void ReportStreamStatus(StreamStatus status) = 0;

protected:
    ~IStreamSessionHost() = default;
};

struct StreamSessionSettings {
    SessionKind kind = SESSION_PREVIEW;
    StreamLoginSettings login;
    std::string requestPart;  // the client part that asks for the stream
};

struct SessionEnd {
    StreamErrorCode result;
    bool finished = false;  // playback: the camera has sent all of it
};

// Opens the connection, logs in, asks for the stream and hands its frames on until the stop, the
// camera's end or a failure; then closes the connection. The key survives for the next session.
SessionEnd RunStreamSession(Connection& connection, const StreamSessionSettings& settings, MediaKeyState& key,
                            IStreamSessionHost& host);
