// The multipart receive loops, and the parts that other threads send into their sessions.
#include "stream/cam_sock.h"
#include "stream/net/adapters.h"

// The stream object as a session sees it, on the receive thread.
class CVKCamSock::MultipartHost final : public IStreamSessionHost {
public:
    MultipartHost(CVKCamSock& owner, SessionKind kind)
        : m_owner(owner), m_thread(owner.m_channelThreads[CHANNEL_DIRECT]), m_kind(kind) {}

    bool Stopping() const override { return m_thread.Stopping(); }
    bool AwaitRoom() override {
        // A paused playback is held back by the camera's data window instead.
        if (m_kind == SESSION_PLAYBACK && m_owner.m_bPaused) return !Stopping();
        return m_owner.AwaitRoom(m_thread);
    }
    void Pause(uint32_t milliseconds) override { m_thread.Pause(milliseconds); }
    void OnSessionStarted(int32_t sessionId) override {
        (m_kind == SESSION_PLAYBACK ? m_owner.m_nSessionId : m_owner.m_nPreviewSessionId) = sessionId;
        if (m_kind == SESSION_PLAYBACK) m_owner.m_bPlaySessionOpen = true;
        m_owner.Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
    }
    void OnFinished() override { m_owner.m_bFinished = true; }
    bool VideoQueueEmpty() override {
        CAutoLock lock(m_owner.m_csQueue);
        return m_owner.m_videoQueue.GetCount() == 0;
    }
    void ReportStreamStatus(StreamStatus status) override {
        // The end is reported once: by this loop or by the video pump, whichever claims it.
        if (status == STREAM_FINISHED && !m_owner.m_bFinished.exchange(false)) return;
        m_owner.Post(WM_PLAYER_STREAM_STATUS, status);
    }

    void OnVideoFrame(FrameSlot frame) override { m_owner.OnVideoFrame(std::move(frame)); }
    void OnAudioFrame(FrameSlot frame) override { m_owner.OnAudioFrame(std::move(frame)); }
    void OnAudioStreamType(TsStreamType type) override { m_owner.OnAudioStreamType(type); }
    void OnTimeBase(int64_t seconds) override { m_owner.OnTimeBase(seconds); }

private:
    CVKCamSock& m_owner;
    const Worker& m_thread;
    SessionKind m_kind;
};

StreamSessionSettings CVKCamSock::MultipartSettings(SessionKind kind) const {
    StreamSessionSettings settings;
    settings.kind = kind;
    StreamLoginSettings& login = settings.login;
    login.head.host = m_config.m_szHost;
    login.head.port = m_config.m_nPort;
    // A playback session does not name the client.
    if (kind == SESSION_PREVIEW && !m_config.m_szClientModel.empty()) {
        login.head.clientModel = m_config.m_szClientModel;
        login.head.clientMac = GetAdapterMacText();
    }
    login.credentials = m_config.m_credentials;
    login.originalPwd = m_config.m_szOriginalPwd;
    login.fallbackPwd = m_config.m_szFallbackPwd;
    if (kind == SESSION_PREVIEW) {
        settings.requestPart =
            BuildClientPart(PreviewRequestJson(m_config.m_nChannel, m_config.m_nResolution));
    } else {
        PlaybackRequest request{m_config.m_nClientId, 0, m_config.m_szEventTypes, ""};
        {
            CAutoLock lock(m_csPlay);
            request.startTime = m_config.m_nStartTime;
            request.scale = m_config.m_szScale;
        }
        settings.requestPart = BuildClientPart(PlaybackRequestJson(request), kPlaybackWindowSize);
    }
    return settings;
}

void CVKCamSock::PreviewReceiveLoop() {
    MultipartHost host(*this, SESSION_PREVIEW);
    const SessionEnd end = RunStreamSession(m_sock, MultipartSettings(SESSION_PREVIEW), m_key, host);
    // A login that a stop cut short has not failed.
    Post(WM_PLAYER_CONNECT_STATUS, host.Stopping() ? STREAM_ERR_NONE : end.result);
}

void CVKCamSock::PlaybackReceiveLoop() {
    m_bFinished = false;
    m_bPlaySessionOpen = false;
    MultipartHost host(*this, SESSION_PLAYBACK);
    const SessionEnd end = RunStreamSession(m_sock, MultipartSettings(SESSION_PLAYBACK), m_key, host);
    m_bPlaySessionOpen = false;
    // A stop is no failure; once the recording has been sent, or while paused, the pumps report.
    if (m_channelThreads[CHANNEL_DIRECT].Stopping()) {
        Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
    } else if (!m_bPaused && !end.finished) {
        Post(WM_PLAYER_CONNECT_STATUS, end.result);
    }
}

SockError CVKCamSock::SendSequenceAck(int64_t received, int32_t kind) {
    switch (kind) {
    case ACK_STREAM: return m_sock.SendAll(SequenceAckPart(m_nSessionId, received));
    case ACK_DOWNLOAD: return m_download.sock.SendAll(SequenceAckPart(m_download.sessionId, received));
    default: return SOCK_ERR_ARG;
    }
}

SockError CVKCamSock::SendPlaySeek(std::optional<std::string_view> scale, int32_t startTime) {
    m_bSeekPending = true;
    std::string part;
    {
        CAutoLock lock(m_csPlay);
        if (scale) m_config.m_szScale = std::string(scale->substr(0, kMaxScaleLength));
        m_config.m_nStartTime = startTime;
        part = PlaySeekPart(m_nSessionId, startTime, m_config.m_szScale);
    }
    if (!AcceptsPlayRequests()) return SOCK_ERR_ARG;
    return m_sock.SendAll(part);
}

SockError CVKCamSock::SendPlayScale(std::optional<std::string_view> scale) {
    std::string part;
    {
        CAutoLock lock(m_csPlay);
        if (scale) m_config.m_szScale = std::string(scale->substr(0, kMaxScaleLength));
        part = PlayScalePart(m_nSessionId, m_config.m_szScale);
    }
    if (!AcceptsPlayRequests()) return SOCK_ERR_ARG;
    const SockError sent = m_sock.SendAll(part);
    if (sent >= 0) Post(WM_PLAYER_STREAM_STATUS, STREAM_RUNNING);
    return sent;
}

void CVKCamSock::SetPlaybackScale(std::optional<std::string_view> scale) {
    CAutoLock lock(m_csPlay);
    if (scale) m_config.m_szScale = std::string(scale->substr(0, kMaxScaleLength));
}

// The camera plays H.264 and H.265 recordings only, and takes a play request only within a session
// that it has opened: one sent on a new connection before its own request breaks that session.
bool CVKCamSock::AcceptsPlayRequests() const {
    if (!m_config.m_bPlayback || !m_bPlaySessionOpen) return false;
    CAutoLock lock(m_csQueue);
    const VideoCodecType codec = m_probe.Video().codec;
    return codec == VIDEO_CODEC_H264 || codec == VIDEO_CODEC_H265;
}
