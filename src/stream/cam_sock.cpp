// The stream object's life: configuring it, and starting and stopping its threads.
#include "stream/cam_sock.h"

#include <algorithm>

CVKCamSock::CVKCamSock(HWND notifyWindow) : m_hNotifyWnd(notifyWindow) { ReopenTalkMux(); }

CVKCamSock::~CVKCamSock() {
    m_bKeepRunning = false;
    StopRecording();
    StopPumpThreads();
    StopTalkCapture();
    StopTalking();
    StopReceiving();
}

bool CVKCamSock::HasThreads() const {
    return m_videoPump.Exists() || m_audioPump.Exists() || m_talkCapture.Exists() ||
           std::ranges::any_of(m_channelThreads, &Worker::Exists);
}

void CVKCamSock::Configure(StreamConfig config) {
    if (HasThreads()) return;
    m_config = std::move(config);
    m_sock.SetHost(m_config.m_szHost, m_config.m_nPort);
    m_sock.m_nRecvTimeout = m_config.m_nRecvTimeout;
    m_bCloudChannels = m_config.m_bCloudChannels;
    CAutoLock lock(m_csQueue);
    // Playback holds more: the camera's data window, not the queue, holds it back.
    const size_t slots = m_config.m_bPlayback ? kPlaybackQueueSlots : kLiveQueueSlots;
    m_videoQueue = CVideoFrameQueue{slots};
    m_audioQueue = CFrameQueue{slots};
    m_probe.SetVideoCodec(m_config.m_nVideoCodec);
    if (m_config.m_nMediaKind == MEDIA_KIND_AUDIO)
        m_probe.SetAudioCodec(static_cast<AudioCodecType>(m_config.m_nAudioCodec));
}

Connection& CVKCamSock::ChannelConnection(StreamChannel channel) {
    if (channel == CHANNEL_DIRECT) return m_sock;
    return channel == CHANNEL_P2P ? m_sockP2P : m_sockRelay;
}

bool CVKCamSock::StartReceiving() {
    bool pumping;
    if (m_config.m_bPlayback) {
        // A new session numbers its parts afresh.
        if (!m_videoPump.Exists()) m_llAckedSeq = 0;
        pumping = m_videoPump.Start([this] { PlaybackVideoPump(); });
        m_audioPump.Start([this] { PlaybackAudioPump(); });
    } else {
        pumping = m_videoPump.Start([this] { LiveVideoPump(); });
        m_audioPump.Start([this] { LiveAudioPump(); });
    }
    const auto start = [this](StreamChannel channel) {
        return m_channelThreads[channel].Start([this, channel] { RecvThreadProc(channel); });
    };
    if (m_bCloudChannels) return pumping && start(CHANNEL_P2P) && start(CHANNEL_RELAY);
    return pumping && start(CHANNEL_DIRECT);
}

// A renderer may hold a pump until its sample is due, and a flush makes it let go at once.
void CVKCamSock::StopPumpThreads() {
    const ComPtr<CFilterNetReceiver> receivers[] = {VideoReceiver(), AudioReceiver()};
    m_videoPump.RequestStop();
    m_audioPump.RequestStop();
    for (const auto& receiver : receivers) {
        if (receiver) receiver->Pin().DeliverBeginFlush();
    }
    m_videoPump.Stop();
    m_audioPump.Stop();
    for (const auto& receiver : receivers) {
        if (receiver) receiver->Pin().DeliverEndFlush();
    }
}

void CVKCamSock::StopReceiving() {
    // Every wait of a receive thread ends on its stop event, so no socket is closed under it.
    for (Worker& thread : m_channelThreads) thread.RequestStop();
    for (Worker& thread : m_channelThreads) thread.Stop();
    ResetSession();
    if (m_bKeepRunning) {
        Post(m_config.m_nMediaKind == MEDIA_KIND_VIDEO ? WM_PLAYER_VIDEO_SOCK_RESTART
                                                       : WM_PLAYER_AUDIO_SOCK_RESTART);
    }
}

// No thread of a session runs any more.
void CVKCamSock::ResetSession() {
    {
        CAutoLock lock(m_csQueue);
        m_videoQueue.Clear();
        m_audioQueue.Clear();
        m_probe.ResetSession();
        m_talkQueue.Clear();
    }
    {
        CAutoLock lock(m_csReceiver);
        m_pVideoReceiver.Reset();
        m_pAudioReceiver.Reset();
        m_pClockTarget.reset();
        m_pTalkSender.Reset();
    }
    m_hVideoStartEvent.Reset();
    m_hAudioStartEvent.Reset();
    m_hTalkStartEvent.Reset();
    m_hRelayToP2PEvent.Reset();
    // A seek, pause or end of one playback is not the next one's.
    m_bSeekPending = false;
    m_bPaused = false;
    m_bFinished = false;
    m_bVideoOutput = true;
    m_bAudioOutput = true;
    ReopenTalkMux();
}

bool CVKCamSock::IsReceiving() const {
    if (m_bCloudChannels) {
        return m_channelThreads[CHANNEL_P2P].IsRunning() || m_channelThreads[CHANNEL_RELAY].IsRunning();
    }
    return m_channelThreads[CHANNEL_DIRECT].IsRunning();
}

VideoFormatInfo CVKCamSock::GetVideoFormat() const {
    CAutoLock lock(m_csQueue);
    VideoFormatInfo format = m_probe.Video();
    format.resolution = static_cast<StreamResolution>(m_config.m_nResolution);
    return format;
}

AudioFormatInfo CVKCamSock::GetAudioFormat() const {
    CAutoLock lock(m_csQueue);
    return m_probe.Audio();
}

void CVKCamSock::SetVideoReceiver(ComPtr<CFilterNetReceiver> receiver) {
    CAutoLock lock(m_csReceiver);
    std::swap(m_pVideoReceiver, receiver);
    // A new receiver starts in real time; the pump moves it on.
    m_bReceiverSmooth = false;
}

void CVKCamSock::SetAudioReceiver(ComPtr<CFilterNetReceiver> receiver) {
    CAutoLock lock(m_csReceiver);
    std::swap(m_pAudioReceiver, receiver);
}

void CVKCamSock::SetClockTarget(std::shared_ptr<IRenderPath> target) {
    CAutoLock lock(m_csReceiver);
    std::swap(m_pClockTarget, target);
}

ComPtr<CFilterNetReceiver> CVKCamSock::VideoReceiver() const {
    CAutoLock lock(m_csReceiver);
    return m_pVideoReceiver;
}

ComPtr<CFilterNetReceiver> CVKCamSock::AudioReceiver() const {
    CAutoLock lock(m_csReceiver);
    return m_pAudioReceiver;
}

void CVKCamSock::SetFluencyMode(FluencyMode mode) {
    CAutoLock lock(m_csReceiver);
    m_bFluencyChanged = true;
    m_nFluencyMode = mode;
    m_bStarveCheck = false;
    m_nStarveCount = 0;
    if (m_pVideoReceiver) {
        m_pVideoReceiver->SetFluencyMode(mode);
        m_bReceiverSmooth = mode == FLUENCY_SMOOTH;
    }
}

void CVKCamSock::SetStarveCheck(bool on) {
    CAutoLock lock(m_csReceiver);
    m_bStarveCheck = on;
    m_nStarveCount = 0;
}

// In smooth mode the receiver's clock starts again at the first frame after a change of mode or of receiver.
void CVKCamSock::SyncReceiverFluency(CFilterNetReceiver& receiver, int32_t timeMs) {
    CAutoLock lock(m_csReceiver);
    if (m_nFluencyMode != FLUENCY_SMOOTH) {
        m_bFluencyChanged = false;
        return;
    }
    if (std::exchange(m_bFluencyChanged, false)) receiver.SetBaseTime(timeMs);
    if (!m_bReceiverSmooth) {
        receiver.SetFluencyMode(FLUENCY_SMOOTH);
        m_bReceiverSmooth = true;
        receiver.SetBaseTime(timeMs);
    }
}
