// Local recording: the record graph for each file, its splits, and the seconds recorded.
#include "media/graphs/capture_graph.h"
#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr UINT kSplitPeriodMs = 3'600'000;
constexpr int32_t kHourSeconds = 3600;

// After a moment, whether a separate live audio object still receives on a cloud channel.
bool StillOnCloudChannel(const CVKCamSock* audio) {
    Sleep(10);
    return audio && (audio->IsP2PReceiving() || audio->IsRelayReceiving());
}

}  // namespace

// The split timer belongs to hosts that may write files: not to Internet Explorer's protected mode.
bool CVKCameraBase::UsesSplitTimer() const {
    return (m_nBrowserType == BROWSER_TYPE_IE || m_nBrowserType == BROWSER_TYPE_OTHER) && !IsIEProtected();
}

long CVKCameraBase::Record(long* started) {
    if (!started) return 1;
    if (!InitCaptureGraph(0)) {
        *started = 0;
        return 1;
    }
    const CVKCamSock* sock = CurrentSock();
    const bool receiving =
        (sock && sock->IsReceiving()) || (m_pLiveAudioSock && m_pLiveAudioSock->IsReceiving());
    if (!receiving) {
        *started = 0;
        return 0;
    }
    m_nRecordSeconds = 0;
    *started = PlayRecordGraph() ? 1 : 0;
    return 0;
}

BOOL CVKCameraBase::InitCaptureGraph(int) { return BuildRecordGraph(false); }

// Keeping the queued frames, the stream's recording goes on into the graph built here.
BOOL CVKCameraBase::BuildRecordGraph(bool keepQueued) try {
    if (!m_pPreviewGraph) return FALSE;
    if (!m_pCaptureGraph) {
        m_pCaptureGraph = std::make_unique<CCaptureGraph>();
        m_pCaptureGraph->m_hNotifyWnd = m_hWnd;
    }
    const bool video = m_pPreviewGraph->IsVideoRunning();
    const bool audio = m_pPreviewGraph->IsAudioRunning();
    if (!video && !audio) return FALSE;
    CVKCamSock* sock = CurrentSock();
    if (video && sock) {
        if (!keepQueued) sock->StopRecording();
        const VideoFormatInfo videoFormat = sock->GetVideoFormat();
        const AudioFormatInfo audioFormat = sock->GetAudioFormat();
        m_pCaptureGraph->m_videoFormat = videoFormat;
        m_pCaptureGraph->m_audioFormat = audioFormat;
        m_nStreamType = videoFormat.codec;
        m_nAudioStreamType = audioFormat.codec;
    }
    m_pCaptureGraph->m_bWantVideo = video;
    m_pCaptureGraph->m_bWantAudio = audio;
    if (startSaveFile(FILE_TYPE_VIDEO) != 0) return FALSE;

    const std::wstring path = m_szRecordFile;
    if (m_pCaptureGraph->CreateGraph() != S_OK || m_pCaptureGraph->BuildGraph(path.c_str()) != S_OK ||
        m_pCaptureGraph->ConnectGraph() != S_OK) {
        m_pCaptureGraph->ReleaseGraph();
        return FALSE;
    }
    if (video && sock) {
        sock->SetRecordReceivers(m_pCaptureGraph->VideoReceiver(), m_pCaptureGraph->AudioReceiver());
        sock->SetRecordPath(path);
    }
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::PlayRecordGraph() { return RunRecordGraph({}); }

BOOL CVKCameraBase::RunRecordGraph(const std::vector<CarriedFrame>& carried) {
    // The host may call it before any record graph exists.
    if (!m_pCaptureGraph || !m_pPreviewGraph) return FALSE;
    if (m_pCaptureGraph->HasGraph() && FAILED(m_pCaptureGraph->RunGraph())) return FALSE;
    // Running the graph opens the file; a graph that runs without one records nothing.
    CFilterMP4Encoder* encoder = m_pCaptureGraph->Encoder();
    if (encoder && !encoder->IsFileOpen()) {
        m_pCaptureGraph->ReleaseGraph();
        return FALSE;
    }
    // The frames that the last file passed on come before the ones still queued.
    if (encoder) encoder->WriteCarried(carried);
    m_bRecording = 1;
    if (!m_pPreviewGraph->IsVideoRunning()) return TRUE;
    if (CVKCamSock* sock = CurrentSock()) {
        if (m_nPlayMode == PLAY_MODE_LIVE && m_bAutoVbr == 1) PostToWindow(m_hWnd, WM_PLAYER_VIDEO_RESTART);
        sock->StartRecording();
    }
    if (UsesSplitTimer()) SetTimer(m_hWnd, TIMER_RECORD_SPLIT, kSplitPeriodMs, RecordTimerProc);
    return TRUE;
}

// The graph goes file by file; the object stays for the next recording.
void CVKCameraBase::CloseRecordFile(bool keepQueued) {
    if (m_pPreviewGraph->IsVideoRunning() && !keepQueued) {
        if (CVKCamSock* sock = CurrentSock()) sock->StopRecording();
    }
    if (UsesSplitTimer()) KillTimer(m_hWnd, TIMER_RECORD_SPLIT);
    m_pCaptureGraph->ReleaseGraph();
}

long CVKCameraBase::StopRecord() {
    if (!m_pPreviewGraph || !m_pCaptureGraph) return 0;
    if (m_pPreviewGraph->IsVideoRunning()) {
        if (CVKCamSock* sock = CurrentSock()) sock->StopRecording();
    }
    m_bRecording = 0;
    if (UsesSplitTimer()) KillTimer(m_hWnd, TIMER_RECORD_SPLIT);
    PostToWindow(m_hWnd, WM_PLAYER_RECORD_STATE,
                 m_szVideoDir[0] && m_szPictureDir[0] ? RECORD_STOPPED : RECORD_STOPPED_NO_FOLDER);
    CloseRecordFile();
    return 0;
}

long CVKCameraBase::RecordStop() {
    if (!m_pPreviewGraph || !m_pCaptureGraph) return 0;
    m_bRecording = 0;
    CloseRecordFile();
    return 0;
}

long CVKCameraBase::OnRecordStop(UINT, WPARAM, LPARAM, BOOL&) {
    RecordStop();
    return 0;
}

long CVKCameraBase::OnSplitRec(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    CFilterMP4Encoder* encoder = m_pCaptureGraph ? m_pCaptureGraph->Encoder() : nullptr;
    const auto reason = static_cast<intptr_t>(wParam);
    // A split that was on its way when the page stopped the recording has no file to end, and
    // must not begin one.
    if (!m_bRecording) return 0;
    // The hour's file goes on to the next key picture, which begins the next file: a new file that
    // waited for it would lose the pictures between. The encoder asks for the split there.
    if (reason == SPLIT_HOURLY && encoder && encoder->EndAtNextKeyPicture()) return 0;
    switch (reason) {
    case SPLIT_HOURLY: m_nRecordSeconds += kHourSeconds; break;
    case SPLIT_ENCODER: m_nRecordSeconds += static_cast<int32_t>(lParam); break;
    default: m_nRecordSeconds += encoder ? encoder->m_nElapsedMs / 1000 : static_cast<int32_t>(wParam); break;
    }
    m_bRecording = 0;
    if (!m_pPreviewGraph || !m_pCaptureGraph) return 0;
    // The encoder's split: the frame that ended its file and all after it belong to the next one.
    // They wait, in the encoder and in the stream's record queues, while the files are switched.
    CVKCamSock* sock = m_pPreviewGraph->IsVideoRunning() ? CurrentSock() : nullptr;
    const bool carry = reason == SPLIT_ENCODER && sock;
    std::vector<CarriedFrame> carried;
    if (carry) {
        sock->HoldRecording();
        if (encoder) carried = encoder->TakeCarried();
    }
    CloseRecordFile(carry);
    // The next file is named after the stream's present time.
    const bool receiving = (sock = CurrentSock()) && sock->IsReceiving();
    if (!BuildRecordGraph(carry) || !receiving || !RunRecordGraph(carried)) {
        if (carry && sock) sock->StopRecording();
    }
    return 0;
}

long CVKCameraBase::GetCameraTime(long* seconds) {
    if (!seconds) return 1;
    if (!m_pCaptureGraph) return 0;
    const CFilterMP4Encoder* encoder = m_pCaptureGraph->Encoder();
    *seconds = (encoder ? encoder->m_nElapsedMs / 1000 : 0) + m_nRecordSeconds;
    return 0;
}

long CVKCameraBase::OnRecordCommonPart(int kind, int flag) {
    if (kind != 1 && kind != 2 && kind != 3) return 0;
    if (kind == 2 && flag && StillOnCloudChannel(m_pLiveAudioSock.get())) return 1;
    if (m_pCaptureGraph && m_pCaptureGraph->Encoder()) m_pCaptureGraph->Encoder()->m_bNotifyEmpty = 0;
    RecordStop();
    return 1;
}

void CVKCameraBase::RecordCallbackProc(int kind, int flag) {
    if (kind == 2 && flag && StillOnCloudChannel(m_pLiveAudioSock.get())) return;
    if (m_hRecordThread) {
        WaitForSingleObject(m_hRecordThread, INFINITE);
        CloseHandle(std::exchange(m_hRecordThread, nullptr));
    }
}
