// The receive threads: from the login to frames in the queues.
#include "core/nal.h"
#include "stream/cam_sock.h"
#include "stream/net/adapters.h"

namespace {

constexpr DWORD kRecheckMs = 30;

}  // namespace

void CVKCamSock::RecvThreadProc(StreamChannel channel) {
    if (m_config.m_nMediaKind != MEDIA_KIND_VIDEO) return;
    if (channel == CHANNEL_DIRECT && m_config.m_nConnectionType == CONNECTION_RTSP) {
        RtspSession();
    } else if (channel == CHANNEL_DIRECT && m_config.m_bPlayback) {
        // The multipart sessions run on the direct connection only: two threads never share it.
        PlaybackReceiveLoop();
    } else if (channel == CHANNEL_DIRECT && m_config.m_bMultipartPreview) {
        PreviewReceiveLoop();
    } else {
        LegacyReceiveLoop(channel);
    }
    ChannelConnection(channel).Close();
}

LegacyLoginSettings CVKCamSock::LoginSettings() const {
    LegacyLoginSettings settings;
    settings.host = m_config.m_szHost;
    settings.port = m_config.m_nPort;
    settings.codec = m_config.m_nVideoCodec;
    settings.resolution = m_config.m_nResolution;
    settings.authType = m_config.m_nAuthType;
    settings.credentials = m_config.m_credentials;
    settings.clientModel = m_config.m_szClientModel;
    if (!settings.clientModel.empty()) settings.clientMac = GetAdapterMacText();
    settings.cloud = m_config.m_bCloud;
    settings.cloudMac = m_config.m_cloud.mac;
    return settings;
}

void CVKCamSock::LegacyReceiveLoop(StreamChannel channel) {
    const Worker& thread = m_channelThreads[channel];
    Connection& connection = ChannelConnection(channel);
    // Of the two cloud channels the relay reports, unless the P2P channel has taken over.
    const auto reports = [&] {
        if (thread.Stopping()) return false;  // a stop is neither a failure nor a success
        return channel == CHANNEL_DIRECT || (channel == CHANNEL_RELAY && !m_hRelayToP2PEvent.IsSet());
    };

    const LoginOutcome login = LegacyLogin(connection, LoginSettings());
    if (login.result < 0) {
        if (reports()) Post(WM_PLAYER_CONNECT_STATUS, login.status);
        return;
    }
    Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
    if (channel != CHANNEL_P2P || AwaitRelayHandOver()) {
        CTsDemuxer demuxer(*this, TS_SYNC_SEARCH);
        uint8_t packet[kTsPacketSize];
        while (AwaitRoom(thread) && connection.RecvExact(packet) == SOCK_OK &&
               demuxer.Feed(packet) == SOCK_OK) {
        }
    }
    m_nActiveChannel = CHANNEL_DIRECT;
    // A stream that breaks after its login is no error of the session: the reconnection notices it.
    if (reports()) Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
}

// The P2P thread holds its data until the player lets it replace the relay, and the relay has ended.
bool CVKCamSock::AwaitRelayHandOver() {
    const Worker& thread = m_channelThreads[CHANNEL_P2P];
    m_nActiveChannel = CHANNEL_P2P;
    Post(WM_PLAYER_P2P_CONNECTED, CHANNEL_P2P, m_config.m_nMediaKind);
    if (!thread.WaitFor(m_hRelayToP2PEvent)) return false;
    m_channelThreads[CHANNEL_RELAY].Stop();
    return !thread.Stopping();
}

// While a graph runs and its queue is full, the socket is left unread and TCP holds the camera
// back, so no frame is lost. False on a stop.
bool CVKCamSock::AwaitRoom(const Worker& thread) {
    const auto full = [this] {
        CAutoLock lock(m_csQueue);
        return (m_hVideoStartEvent.IsSet() && m_videoQueue.IsFull()) ||
               (m_hAudioStartEvent.IsSet() && m_audioQueue.IsFull());
    };
    while (!thread.Stopping() && full()) thread.WaitFor(m_queueRoom, kRecheckMs);
    return !thread.Stopping();
}

void CVKCamSock::Announce(FormatNews news) {
    // A file holds one format: a change while recording asks the player for the next file.
    if ((news == FORMAT_VIDEO_CHANGED || news == FORMAT_AUDIO_CHANGED) && m_hVideoRecordEvent.IsSet()) {
        Post(WM_PLAYER_SPLIT_RECORD, SPLIT_FORMAT_CHANGE);
    }
    // A playback starts again from the stream's time base, which its restart message names.
    const auto resumeAt = m_config.m_bPlayback ? static_cast<uint32_t>(m_llBaseTime.load()) : uint32_t{0};
    switch (news) {
    case FORMAT_VIDEO_KNOWN: Post(WM_PLAYER_VIDEO_READY); break;
    case FORMAT_VIDEO_CHANGED: Post(WM_PLAYER_VIDEO_RESTART, resumeAt); break;
    case FORMAT_AUDIO_KNOWN: Post(WM_PLAYER_AUDIO_READY); break;
    case FORMAT_AUDIO_CHANGED: Post(WM_PLAYER_AUDIO_RESTART, resumeAt); break;
    case FORMAT_NO_NEWS: break;
    }
}

// No frame of the new format may reach the graph that was built for the old one.
void CVKCamSock::DetachVideoReceiver() {
    CAutoLock lock(m_csReceiver);
    m_pVideoReceiver.Reset();
}

// A file holds one format: from a change on, nothing is queued until the next file's recording starts.
void CVKCamSock::EndRecordQueueing(FormatNews news) {
    if (news == FORMAT_VIDEO_CHANGED || news == FORMAT_AUDIO_CHANGED) m_hRecordEvent.Reset();
}

// A picture that lost some of its bytes, and those after it that refer to what never came, would stay
// broken in the file: it goes on at the next whole key picture.
bool CVKCamSock::RecordsVideoFrame(const FrameSlot& frame) {
    if (frame.afterLoss) {
        m_bRecordAwaitsKey = true;
        return false;
    }
    if (m_bRecordAwaitsKey && IsRandomAccessFrame(m_probe.Video().codec, frame.payload))
        m_bRecordAwaitsKey = false;
    return !m_bRecordAwaitsKey;
}

void CVKCamSock::OnVideoFrame(FrameSlot frame) {
    FormatNews news;
    {
        CAutoLock lock(m_csQueue);
        news = m_probe.ProbeVideoFrame(frame.payload);
        EndRecordQueueing(news);
        if (RecordsVideoFrame(frame)) QueueRecord(m_videoRecQueue, frame);
        m_videoQueue.Push(std::move(frame));
    }
    if (news == FORMAT_VIDEO_CHANGED) DetachVideoReceiver();
    m_videoQueued.Raise();
    Announce(news);
}

void CVKCamSock::OnAudioFrame(FrameSlot frame) {
    FormatNews news = FORMAT_NO_NEWS;
    {
        CAutoLock lock(m_csQueue);
        if (m_probe.Audio().waveHeader) news = m_probe.ProbeAudioFrame(frame.payload);
        EndRecordQueueing(news);
        QueueRecord(m_audioRecQueue, frame);
        m_audioQueue.Push(std::move(frame));
    }
    m_audioQueued.Raise();
    Announce(news);
}

void CVKCamSock::OnAudioStreamType(TsStreamType type) {
    FormatNews news;
    {
        CAutoLock lock(m_csQueue);
        news = m_probe.ApplyStreamType(type);
        EndRecordQueueing(news);
    }
    Announce(news);
}
