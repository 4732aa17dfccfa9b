// Live view: from PlayVideo to the stream object's threads, and from its formats to running graphs.
#include "media/graphs/preview_graph.h"
#include "platform/text.h"
#include "player/page_values.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

std::string ClientModel(const wchar_t* suffix) {
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = std::size(computer);
    GetComputerNameW(computer, &length);
    return ToAnsi(computer) + "-" + ToAnsi(suffix);
}

// A running object is stopped to be restarted: its stop posts the message that starts it again.
// False without an object: the caller makes one and starts it.
bool RestartStreamObject(CVKCamSock* sock, int keepCloud) {
    if (!sock) return false;
    sock->m_bKeepRunning = true;
    sock->StopPumpThreads();
    sock->StopReceiving();
    if (!keepCloud) sock->m_bCloudChannels = false;
    return true;
}

}  // namespace

CVKCamSock* CVKCameraBase::CurrentSock() const {
    switch (m_nPlayMode) {
    case PLAY_MODE_LIVE: return m_pLiveVideoSock.get();
    case PLAY_MODE_PLAYBACK: return m_pPlaybackSock.get();
    default: return nullptr;
    }
}

StreamConfig CVKCameraBase::MakeStreamConfig(int32_t mediaKind) {
    SelectAppropriatePort();
    StreamConfig config;
    config.m_szHost = ToAnsi(m_szIp);
    config.m_nPort = static_cast<uint16_t>(m_nPort);
    config.m_nRtspPort = static_cast<uint16_t>(m_nRtspPort);
    config.m_nRecvTimeout = m_nTimeout;
    config.m_nAuthType = m_nAuthType;
    config.m_credentials = {ToAnsi(m_szUser), ToAnsi(m_szPassword)};
    config.m_szOriginalPwd = ToAnsi(m_szOriginalPwd);
    config.m_szFallbackPwd = ToAnsi(m_szFallbackPassword);
    config.m_szMd5Password = ToAnsi(m_szMd5Password);
    config.m_szClientModel = ClientModel(m_szUserAgent);
    config.m_bCloud = m_bCloud != 0;
    config.m_bCloudChannels = m_bCloudChannels != 0;
    if (m_bCloud) {
        config.m_cloud = {ToAnsi(m_szCloudUser), ToAnsi(m_szCloudToken), ToAnsi(m_szCloudMac),
                          ToAnsi(m_szCloudIp),   ToAnsi(m_szCloudDns),   m_nCloudTimeout};
    }
    config.m_nMediaKind = static_cast<StreamMediaKind>(mediaKind);
    config.m_nConnectionType = m_nConnectionType;
    config.m_bMultipartPreview = m_bMultipartPreview != 0;
    config.m_nVideoCodec = static_cast<VideoCodecType>(m_nStreamType);
    config.m_nAudioCodec = m_nAudioStreamType;
    config.m_nResolution = m_nStreamResolution;
    config.m_nChannel = m_nChannel;
    return config;
}

void CVKCameraBase::StartReconnectTimer() {
    if (m_bReconnectTimer) return;
    SetTimer(m_hWnd, TIMER_RECONNECT, 5000, ReconnectTimerProc);
    m_bReconnectTimer = 1;
}

// ---- Starting and stopping ----

long CVKCameraBase::PlayVideo() {
    if (m_nPlayMode == PLAY_MODE_NONE) m_nPlayMode = PLAY_MODE_LIVE;
    if (m_nSizeState == SIZE_UNKNOWN) m_nSizeState = SIZE_START_PENDING;
    if (m_nSizeState != SIZE_KNOWN) return 0;
    if (m_hWnd && m_hVideoWnd) {
        StartReconnectTimer();
        m_bCloudChannels = 0;
        InitVideoSocketController(0);
    }
    return 0;
}

BOOL CVKCameraBase::PlayVideoCall(int keepCloud) {
    if (!m_hWnd || !m_hVideoWnd) return FALSE;
    StartReconnectTimer();
    if (!keepCloud) m_bCloudChannels = 0;
    InitVideoSocketController(keepCloud);
    return TRUE;
}

long CVKCameraBase::PlayAudio() {
    m_bCloudChannels = 0;
    InitVideoSocketController(0);
    return 0;
}

BOOL CVKCameraBase::PlayAudioCall(int keepCloud) {
    if (!keepCloud) m_bCloudChannels = 0;
    InitVideoSocketController(keepCloud);
    return TRUE;
}

BOOL CVKCameraBase::InitVideoSocketController(int keepCloud) try {
    if (m_nPlayMode == PLAY_MODE_PLAYBACK) {
        // Playback keeps its choice of channels.
        if (RestartStreamObject(m_pPlaybackSock.get(), 1)) return TRUE;
        m_pPlaybackSock = std::make_unique<CVKCamSock>(m_hWnd);
        return StartVideoSocketReceiving();
    }
    if (m_nPlayMode != PLAY_MODE_LIVE) return TRUE;
    if (RestartStreamObject(m_pLiveVideoSock.get(), keepCloud)) return TRUE;
    m_pLiveVideoSock = std::make_unique<CVKCamSock>(m_hWnd);
    return StartVideoSocketReceiving();
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::InitAudioSocketController(int keepCloud) try {
    if (RestartStreamObject(m_pLiveAudioSock.get(), keepCloud)) return TRUE;
    m_pLiveAudioSock = std::make_unique<CVKCamSock>(m_hWnd);
    return StartAudioSocketReceiving();
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::StartVideoSocketReceiving() {
    CVKCamSock* sock = CurrentSock();
    if (!sock) return FALSE;
    StreamConfig config = MakeStreamConfig(MEDIA_KIND_VIDEO);
    if (m_nPlayMode == PLAY_MODE_PLAYBACK) {
        // A recording may be silent for long; only a stop ends its session.
        config.m_nRecvTimeout = -1;
        config.m_bPlayback = true;
        config.m_nClientId = m_nClientId;
        config.m_nStartTime = m_nStartTime;
        config.m_szScale = ToAnsi(m_szPlaybackScale);
        config.m_szEventTypes = ToAnsi(m_szPlaybackType);
        sock->m_bKeepRunning = false;
        sock->m_nPlayChannelId = 0;
        sock->m_bVideoOutput = true;
        // Sound plays at the recorded pace only.
        sock->m_bAudioOutput = std::wstring_view(m_szPlaybackScale) == L"1/1";
        sock->m_bDeviceSpeed = m_bDeviceSpeed != 0;
    }
    sock->Configure(std::move(config));
    return sock->StartReceiving();
}

BOOL CVKCameraBase::StartAudioSocketReceiving() {
    if (!m_pLiveAudioSock) return FALSE;
    m_pLiveAudioSock->Configure(MakeStreamConfig(MEDIA_KIND_AUDIO));
    return m_pLiveAudioSock->StartReceiving();
}

long CVKCameraBase::StopVideo() {
    if (m_bRecording) StopRecord();
    if (m_nPlayMode == PLAY_MODE_LIVE && m_pLiveVideoSock) {
        m_pLiveVideoSock->m_bKeepRunning = false;
        m_pLiveVideoSock->StopPumpThreads();
        m_pLiveVideoSock->StopReceiving();
    } else if (m_nPlayMode == PLAY_MODE_PLAYBACK && m_pPreviewGraph && m_pPlaybackSock) {
        CVKCamSock& sock = *m_pPlaybackSock;
        sock.m_bKeepRunning = false;
        sock.StopPumpThreads();
        sock.StopReceiving();
        sock.m_nPlayChannelId = -1;
        sock.m_bPaused = false;
        sock.m_bVideoOutput = true;
        sock.m_bAudioOutput = true;
        sock.m_bStepMode = false;
        for (const auto& receiver : {m_pPreviewGraph->VideoReceiver(), m_pPreviewGraph->AudioReceiver()}) {
            if (receiver) receiver->ResetTimestamps();
        }
    }
    if (m_pPreviewGraph) m_pPreviewGraph->StopVideoGraph();
    m_nPlayMode = PLAY_MODE_NONE;
    return 0;
}

long CVKCameraBase::StopAudio() {
    if (!m_pPreviewGraph) return 0;
    if (const auto receiver = m_pPreviewGraph->AudioReceiver()) receiver->ResetTimestamps();
    m_pPreviewGraph->StopAudioGraph();
    return 1;
}

long CVKCameraBase::OnVideoSockRestart(UINT, WPARAM, LPARAM, BOOL&) {
    StartVideoSocketReceiving();
    return 0;
}

long CVKCameraBase::OnAudioSockRestart(UINT, WPARAM, LPARAM, BOOL&) {
    StartAudioSocketReceiving();
    return 0;
}

long CVKCameraBase::OnVideoRestart(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_nPlayMode == PLAY_MODE_PLAYBACK) m_nStartTime = static_cast<int32_t>(wParam);
    PlayVideo();
    return 0;
}

long CVKCameraBase::OnAudioRestart(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_nPlayMode == PLAY_MODE_PLAYBACK) m_nStartTime = static_cast<int32_t>(wParam);
    PlayAudio();
    return 0;
}
