#include "stream/multipart/stream_session.h"

#include <new>
#include <utility>

#include "platform/diagnostics.h"
#include "stream/multipart/json_fields.h"
#include "stream/multipart/part_reader.h"

namespace {

constexpr uint32_t kDropPauseMs = 10;

// Gives each frame the sequence of the part that completed it and the frame type of the part
// before: the demultiplexer completes a picture only when the next one begins.
class MediaDispatch final : private ITsSink {
public:
    explicit MediaDispatch(ITsSink& target) : m_target(target) {}

    void Feed(const PartHeader& header, ByteSpan body, bool afterLoss) {
        if (afterLoss) m_demuxer.NoteLoss();
        m_sequence = header.sequence;
        // On broken packets the demultiplexer drops the frames begun and the rest of the part, and
        // the session goes on.
        m_demuxer.Feed(body);
        m_frameType = header.videoFrameType;
    }

private:
    void OnVideoFrame(FrameSlot frame) override {
        frame.sequence = m_sequence;
        if (m_frameType != -1) frame.frameType = m_frameType;
        m_target.OnVideoFrame(std::move(frame));
    }
    void OnAudioFrame(FrameSlot frame) override {
        frame.sequence = m_sequence;
        m_target.OnAudioFrame(std::move(frame));
    }
    void OnAudioStreamType(TsStreamType type) override { m_target.OnAudioStreamType(type); }
    void OnTimeBase(int64_t seconds) override { m_target.OnTimeBase(seconds); }

    ITsSink& m_target;
    CTsDemuxer m_demuxer{*this, TS_SYNC_STRICT};
    int64_t m_sequence = -1;
    int32_t m_frameType = -1;
};

class SessionRun {
public:
    SessionRun(Connection& connection, const StreamSessionSettings& settings, MediaKeyState& key,
               IStreamSessionHost& host)
        : m_connection(connection), m_settings(settings), m_key(key), m_host(host), m_media(host) {}

    SessionEnd Run() {
        if (m_connection.Open() != SOCK_OK) return {STREAM_ERR_CONNECT};
        m_key.BeginSession();
        if (const StreamOutcome login = StreamLogin(m_connection, m_settings.login, m_key);
            login.result < 0) {
            return {login.status};
        }
        const StreamOutcome request = RequestStream(m_connection, m_settings.requestPart);
        if (request.result < 0) return {request.status};
        m_sessionId = request.result;
        m_host.OnSessionStarted(m_sessionId);
        try {
            m_body.resize(kFrameCapacity);
            m_cipher.resize(kFrameCapacity);
        } catch (const std::bad_alloc&) {
            Diagnostic("No memory for the buffers of a stream session\n");
            return {STREAM_ERR_NONE};
        }
        while (!m_host.Stopping() && m_host.AwaitRoom() && NextPart()) {
        }
        return {m_result, m_finished};
    }

private:
    bool Playback() const { return m_settings.kind == SESSION_PLAYBACK; }

    // Ends the session on a broken stream: playback reports it, preview leaves that to reconnection.
    bool Broken() {
        if (Playback()) m_result = STREAM_ERR_DEVICE;
        return false;
    }

    bool Drop(int32_t length) {
        if (m_connection.Skip(static_cast<size_t>(length)) != SOCK_OK) return Broken();
        m_host.Pause(kDropPauseMs);
        return true;
    }

    // False when the session ends.
    bool NextPart() {
        PartHeader header;
        if (ReadPartHeader(m_connection, header) != SOCK_OK) return Broken();
        m_lost |= header.afterJunk;
        if (header.contentLength < 0 || static_cast<size_t>(header.contentLength) > kFrameCapacity) {
            return Broken();
        }
        if (header.sessionId != m_sessionId) return Drop(header.contentLength);
        switch (header.contentType) {
        case PART_JSON: return HandleJson(header);
        case PART_VIDEO_TS:
        case PART_AUDIO_TS: return HandleMedia(header);
        default: return Drop(header.contentLength);
        }
    }

    bool HandleJson(const PartHeader& header) {
        std::string json;
        if (const SockError error = ReadJsonBody(m_connection, header.contentLength, json)) {
            if (error != SOCK_ERR_JSON) return Broken();
            Diagnostic("A JSON part of %d bytes was too long to read\n", header.contentLength);
            return true;
        }
        if (IsFinishedStatus(json)) {
            if (!Playback()) return false;
            m_finished = true;
            m_host.OnFinished();
            if (m_host.VideoQueueEmpty()) {
                m_host.ReportStreamStatus(STREAM_FINISHED);
                return false;
            }
        }
        switch (ReadDeviceNews(json)) {
        case NEWS_KEY_CHANGED:
            m_result = STREAM_ERR_KEY_CHANGED;
            m_host.ReportStreamStatus(STREAM_KEY_CHANGED);
            return false;
        case NEWS_STREAM_ENDED:
        case NEWS_ERROR: return false;
        case NEWS_NONE: return true;
        }
        return true;
    }

    bool HandleMedia(const PartHeader& header) {
        const bool encrypted = header.encrypted != 0;
        if (encrypted && m_key.lacksFallbackPwd) {
            Diagnostic(
                "The camera encrypts its media for the user \"none\", and no fallback password is set\n");
            m_result = STREAM_ERR_AUTH;
            return false;
        }
        const int32_t length =
            ReadPartBody(m_connection, header.contentLength, encrypted, m_key, m_cipher, m_body);
        if (length < 0) {
            if (encrypted && length == AES_ERR_DATA) Diagnostic("An encrypted media part did not decrypt\n");
            return Broken();
        }
        if (length > 0) {
            m_media.Feed(header, ByteSpan(m_body).first(static_cast<size_t>(length)),
                         std::exchange(m_lost, false));
        }
        return true;
    }

    Connection& m_connection;
    const StreamSessionSettings& m_settings;
    MediaKeyState& m_key;
    IStreamSessionHost& m_host;
    MediaDispatch m_media;
    Bytes m_body;
    Bytes m_cipher;
    int32_t m_sessionId = -1;
    StreamErrorCode m_result = STREAM_ERR_NONE;
    bool m_finished = false;
    bool m_lost = false;  // junk took the place of parts since the last media part
};

}  // namespace

SessionEnd RunStreamSession(Connection& connection, const StreamSessionSettings& settings, MediaKeyState& key,
                            IStreamSessionHost& host) {
    SessionEnd end = SessionRun(connection, settings, key, host).Run();
    connection.Close();
    return end;
}
