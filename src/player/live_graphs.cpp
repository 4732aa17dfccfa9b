// Live view on the graph side: building and running the preview graphs for the probed formats,
// the fluency modes, the volume and what the page reads of the running stream.
#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr UINT kFluencyFallbackMs = 2000;

// The player's copy of the on-screen display follows the renderer's to a new picture size.
template <class Placed>
void Rescale(Placed& placed, const VideoFormatInfo& from, const VideoFormatInfo& to) {
    placed.x = RescaleCoordinate(placed.x, to.width, from.width);
    placed.y = RescaleCoordinate(placed.y, to.height, from.height);
}

}  // namespace

void CVKCameraBase::UpdateScale(const VideoFormatInfo& format) {
    if (format.width <= 0 || format.height <= 0 || m_nDisplayWidth <= 0 || m_nDisplayHeight <= 0) return;
    m_nScaleX = static_cast<int32_t>(int64_t{format.width} * 10000 / m_nDisplayWidth);
    m_nScaleY = static_cast<int32_t>(int64_t{format.height} * 10000 / m_nDisplayHeight);
    // The covers are drawn in window pixels.
    if (m_pPreviewGraph) m_pPreviewGraph->RenderPath().SetCoverScale(m_nScaleX, m_nScaleY);
}

// Live view rebuilds the video graph only for a new format, and only stops one of the same format.
// Playback always rebuilds: its receiver's clock and the decoder's pause start afresh.
BOOL CVKCameraBase::InitPreviewVideoGraph() try {
    if (!m_pPreviewGraph) m_pPreviewGraph = std::make_unique<CPreviewGraph>(m_hWnd);
    CVKCamSock* sock = CurrentSock();
    if (!sock) return FALSE;
    const bool playback = m_nPlayMode == PLAY_MODE_PLAYBACK;

    const VideoFormatInfo format = sock->GetVideoFormat();
    CPreviewGraph& graph = *m_pPreviewGraph;
    const VideoFormatInfo before = graph.VideoFormat();
    graph.SetVideoFormat(&format);
    if (CGraphCtrl* video = graph.VideoGraph(); video && m_dZoom >= 1.0 && m_dZoom <= 4.0)
        video->m_dZoom = m_dZoom;
    UpdateScale(format);
    graph.StopVideoGraph();
    if (playback || graph.VideoFormatChanged()) {
        if (m_pLiveVideoSock) m_pLiveVideoSock->SetClockTarget(nullptr);
        graph.ReleaseVideoFilters();
        graph.ReleaseVideoGraph();
        if (graph.CreateVideoGraph() != S_OK) return FALSE;
        graph.SetVideoZoom(m_dZoom);
        if (graph.SetVideoWindow(m_hWnd, m_hVideoWnd) != S_OK || graph.BuildVideoGraph() != S_OK ||
            graph.ConnectVideoGraph() != S_OK) {
            return FALSE;
        }
        if (const auto receiver = graph.VideoReceiver()) receiver->SetControlWindow(m_hWnd);
        // A new presenter starts with the whole picture: it gets the zoom that the player keeps.
        if (graph.VideoFormatChanged()) {
            m_dZoomLeft = m_dZoomTop = 0;
            for (PlayerOSDSlot& title : m_osdTitles) Rescale(title, before, format);
            Rescale(m_osdTime, before, format);
        }
        ShowZoomView();
    }
    if (playback) {
        SetSpeedPlaybackControlMode();
        SetSourceFilterRate(m_szPlaybackScale);
        if (const auto receiver = graph.VideoReceiver()) receiver->ResetTimestamps();
    }
    sock->SetVideoReceiver(graph.VideoReceiver());
    // Only live view shows the camera's clock.
    if (!playback) sock->SetClockTarget(graph.SharedRenderPath());
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::InitPreviewAudioGraph() try {
    if (!m_pPreviewGraph) m_pPreviewGraph = std::make_unique<CPreviewGraph>(m_hWnd);
    CVKCamSock* sock = CurrentSock();
    if (!sock) return FALSE;

    const AudioFormatInfo format = sock->GetAudioFormat();
    CPreviewGraph& graph = *m_pPreviewGraph;
    graph.SetAudioFormat(&format);
    if (graph.AudioFormatChanged()) {
        graph.StopAudioGraph();
        graph.ReleaseAudioFilters();
        graph.ReleaseAudioGraph();
        if (graph.CreateAudioGraph() != S_OK || graph.BuildAudioGraph() != S_OK ||
            graph.ConnectAudioGraph() != S_OK) {
            return FALSE;
        }
    }
    const auto receiver = graph.AudioReceiver();
    if (receiver && m_nPlayMode == PLAY_MODE_PLAYBACK) {
        receiver->ResetTimestamps();
        receiver->SetControlWindow(m_hWnd);
    }
    sock->SetAudioReceiver(receiver);
    return TRUE;
} catch (...) {
    return FALSE;
}

long CVKCameraBase::OnPlayVideo(UINT, WPARAM, LPARAM, BOOL&) {
    if (!InitPreviewVideoGraph() || FAILED(m_pPreviewGraph->RunVideoGraph())) return 1;
    CVKCamSock* sock = CurrentSock();
    if (!sock) return 1;
    sock->m_hVideoStartEvent.Set();
    if (m_nPlayMode == PLAY_MODE_LIVE) sock->SetFluencyMode(static_cast<FluencyMode>(m_nFluencyMode));
    return 0;
}

long CVKCameraBase::OnPlayAudio(UINT, WPARAM, LPARAM, BOOL&) {
    PlayAudioGraph();
    return 0;
}

BOOL CVKCameraBase::PlayVideoGraph() {
    if (!InitPreviewVideoGraph() || FAILED(m_pPreviewGraph->RunVideoGraph())) return FALSE;
    if (CVKCamSock* sock = CurrentSock()) sock->m_hVideoStartEvent.Set();
    return TRUE;
}

BOOL CVKCameraBase::PlayAudioGraph() {
    CVKCamSock* playback = m_nPlayMode == PLAY_MODE_PLAYBACK ? m_pPlaybackSock.get() : nullptr;
    if (!InitPreviewAudioGraph()) {
        // Without sound the playback pump must not wait for it.
        if (playback) playback->m_hAudioStartEvent.Set();
        return FALSE;
    }
    m_pPreviewGraph->SetVolume(static_cast<unsigned>(m_nAudioVolume));
    // Sound plays at the recorded pace only: at another scale the graph waits for "1/1".
    if (playback && !playback->m_bAudioOutput) {
        playback->m_hAudioStartEvent.Set();
        return TRUE;
    }
    if (FAILED(m_pPreviewGraph->RunAudioGraph())) return FALSE;
    if (playback) playback->m_hAudioStartEvent.Set();
    // While the user talks, the camera's own sound is held back.
    if (m_nPlayMode == PLAY_MODE_LIVE && !m_bSpeaking && m_pLiveVideoSock)
        m_pLiveVideoSock->m_hAudioStartEvent.Set();
    return TRUE;
}

long CVKCameraBase::OnHandleGraphEvent(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_pPreviewGraph && m_pPreviewGraph->VideoGraph()) m_pPreviewGraph->VideoGraph()->HandleGraphEvent();
    return 0;
}

void CVKCameraBase::HandleGraphEvent(unsigned, long) {
    BOOL handled = TRUE;
    OnHandleGraphEvent(WM_PLAYER_GRAPH_NOTIFY, 0, 0, handled);
}

long CVKCameraBase::OnGraphRenderCB(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_pPreviewGraph) return 0;
    if (CGraphCtrl* video = m_pPreviewGraph->VideoGraph()) {
        video->ApplyFullScreen();
        video->ShowRenderer();
    }
    if (const auto presenter = m_pPreviewGraph->Allocator9()) {
        presenter->m_bFullScreen = m_pPreviewGraph->m_bFullScreen;
        presenter->m_bResetRequest = true;
    }
    return 0;
}

// ---- Fluency ----

long CVKCameraBase::SetFluncy(long mode) {
    if (mode != FLUENCY_SMOOTH) m_bFluencyChosen = 1;
    if (mode == m_nFluencyMode) return 0;
    if (mode == FLUENCY_LEVEL_1) {
        m_nFluencyMode = FLUENCY_LEVEL_1;
    } else if (mode == FLUENCY_SMOOTH) {
        if (m_pPreviewGraph && FAILED(m_pPreviewGraph->StopVideoGraph())) return E_FAIL;
        const BOOL playing = PlayVideoGraph();
        m_nFluencyMode = FLUENCY_SMOOTH;
        if (!playing) return 1;
    } else {
        m_nFluencyMode = FLUENCY_REALTIME;
    }
    if (m_pLiveVideoSock) m_pLiveVideoSock->SetFluencyMode(static_cast<FluencyMode>(m_nFluencyMode));
    return 0;
}

// The smooth mode starved: real time for two seconds, then smooth again unless the page chose.
long CVKCameraBase::OnRestartGraph(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_pLiveVideoSock || !m_pPreviewGraph) return 0;
    m_nFluencyMode = FLUENCY_REALTIME;
    m_pLiveVideoSock->SetFluencyMode(FLUENCY_REALTIME);
    m_bFluencyChosen = 0;
    SetTimer(m_hWnd, TIMER_FLUENCY, kFluencyFallbackMs, FluncyTimerProc);
    return 0;
}

long CVKCameraBase::OnResetFluncyMode(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_bFluencyChosen || !m_pPreviewGraph || !m_pLiveVideoSock) return 1;
    if (m_nFluencyMode != FLUENCY_REALTIME) return 0;
    if (FAILED(m_pPreviewGraph->StopVideoGraph())) return E_FAIL;
    PlayVideoGraph();
    m_nFluencyMode = FLUENCY_SMOOTH;
    m_pLiveVideoSock->SetFluencyMode(FLUENCY_SMOOTH);
    return 0;
}

// The starvation check runs only while 1,000 pictures span less than 80 s of the stream.
long CVKCameraBase::OnFrameRateGet(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const auto seconds = static_cast<intptr_t>(wParam);
    if (seconds < 1 || seconds > 1499 || !m_pLiveVideoSock) return 0;
    m_pLiveVideoSock->SetStarveCheck(seconds < 80);
    return 0;
}

// ---- Volume ----

long CVKCameraBase::SetAudioVolume(long level) {
    if (static_cast<unsigned long>(level) > 100) return 0;
    m_nAudioVolume = level;
    if (m_pPreviewGraph) m_pPreviewGraph->SetVolume(static_cast<unsigned>(level));
    return 1;
}

long CVKCameraBase::SetVolume(long level) {
    if (static_cast<unsigned long>(level) > 100 || !m_pPreviewGraph) return 0;
    // The preview graph answers 1 when it has no sound to set, which is no failure of the page's call.
    return m_pPreviewGraph->SetVolume(static_cast<unsigned>(level)) < 0 ? 0 : 1;
}

int CVKCameraBase::GetAudioVolume() { return m_nAudioVolume; }

// ---- What the page reads ----

long CVKCameraBase::get_isVideoPlaying(long* playing) {
    return ReturnValue(playing, IsVideoPlaying() ? 1 : 0);
}

BOOL CVKCameraBase::IsVideoPlaying() { return m_pPreviewGraph && m_pPreviewGraph->IsVideoRunning(); }

BOOL CVKCameraBase::IsAudioPlaying() { return m_pPreviewGraph && m_pPreviewGraph->IsAudioRunning(); }

long CVKCameraBase::get_vWidth(long* width) {
    const CVKCamSock* sock = CurrentSock();
    return ReturnValue(width, sock && sock->IsReceiving() ? sock->GetVideoFormat().width : 0);
}

long CVKCameraBase::get_vHeight(long* height) {
    const CVKCamSock* sock = CurrentSock();
    return ReturnValue(height, sock && sock->IsReceiving() ? sock->GetVideoFormat().height : 0);
}

long CVKCameraBase::getUTCTime(long, long* time) {
    const CVKCamSock* sock = CurrentSock();
    if (!time || !sock || !m_pPreviewGraph) return 1;
    *time = static_cast<int32_t>(static_cast<uint32_t>(sock->m_llPlayTime.load()));
    return 0;
}

int CVKCameraBase::GetResolution() {
    if (!m_pLiveVideoSock) return -1;
    const VideoFormatInfo format = m_pLiveVideoSock->GetVideoFormat();
    if (format.width == 640 && format.height == 480) return 0;
    if (format.width == 320 && format.height == 240) return 1;
    return -1;
}

long CVKCameraBase::get_resolution(wchar_t** name) {
    if (!name) return 1;
    switch (GetResolution()) {
    case 0: return ReturnText(name, L"VGA");
    case 1: return ReturnText(name, L"QVGA");
    default: return 0;
    }
}

long CVKCameraBase::put_resolution(const wchar_t*) {
    if (m_hWnd && m_hVideoWnd) StartReconnectTimer();
    m_bCloudChannels = 0;
    InitVideoSocketController(0);
    return 0;
}

long CVKCameraBase::get_streamresolution(long* resolution) {
    if (!resolution) return 1;
    switch (m_nStreamResolution) {
    case RESOLUTION_VGA: *resolution = 0; break;
    case RESOLUTION_HD: *resolution = 1; break;
    case RESOLUTION_THIRD: *resolution = 2; break;
    default: break;
    }
    return 0;
}

long CVKCameraBase::put_streamresolution(long resolution) {
    if (resolution < 0) return 1;
    m_nAudioVolume = 0;
    constexpr StreamResolution kByScript[] = {RESOLUTION_VGA, RESOLUTION_HD, RESOLUTION_THIRD};
    if (resolution < static_cast<long>(std::size(kByScript))) m_nStreamResolution = kByScript[resolution];
    return 0;
}

long CVKCameraBase::ChangeStreamResolution(long resolution) {
    if (!IsVideoPlaying()) return 1;
    const int32_t before = m_nStreamResolution;
    put_streamresolution(resolution);
    if (m_nStreamResolution != before) {
        StopRecord();
        StopVideo();
        PlayVideo();
    }
    return 0;
}

long CVKCameraBase::setPlayVideoChannel(long channel) {
    m_nChannel = channel < 0 ? 0 : channel;
    m_bMultipartPreview = 1;
    // The page counts from 1, and the widest channel still gets a number of its own.
    CopyText(m_szDevName, (L"IPC_chn" + std::to_wstring(int64_t{m_nChannel} + 1)).c_str());
    return 0;
}

// The host calls it once the video runs, so that the tools convert with the picture's size.
long CVKCameraBase::OnVideoReadyCBCommonPart() {
    const CVKCamSock* sock = CurrentSock();
    if (!sock || !m_pPreviewGraph) return 1;
    m_videoFormat = sock->GetVideoFormat();
    UpdateScale(m_videoFormat);
    return 0;
}
