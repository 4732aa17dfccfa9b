// Two-way talk: the microphone through the talk graph and the talk stream object to the camera's
// speaker, and the upload of a clip for the camera to play.
#include <cstdio>

#include "media/graphs/preview_graph.h"
#include "media/graphs/speak_graph.h"
#include "platform/text.h"
#include "player/mic_check.h"
#include "stream/cam_sock.h"
#include "stream/http/base64.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr UINT kMicCheckMs = 1000;

// The camera keeps clips of fewer bytes than this.
constexpr size_t kClipCapacity = 204'800;

enum ClipResult : long {
    CLIP_NO_MEMORY = -1,
    CLIP_TOO_LONG = -2,
    CLIP_NO_FILE = -3,
    CLIP_NOT_BASE64 = -4,
};

bool UsesAlaw(int32_t sampleRate) { return sampleRate == 8000; }

// The longest Base64 text of a clip that fits.
constexpr size_t kClipTextCapacity = (kClipCapacity + 2) / 3 * 4;

std::optional<Bytes> DecodeClipText(const wchar_t* text, long& refusal) {
    const size_t length = text ? wcsnlen(text, kClipTextCapacity + 1) : 0;
    refusal = CLIP_TOO_LONG;
    if (length > kClipTextCapacity) return std::nullopt;
    // A character beyond ASCII is no Base64 digit, whatever its low byte looks like.
    refusal = CLIP_NOT_BASE64;
    std::string digits(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        if (text[i] > 0x7F) return std::nullopt;
        digits[i] = static_cast<char>(text[i]);
    }
    std::optional<Bytes> clip = Base64Decode(digits);
    if (!clip) return std::nullopt;
    refusal = CLIP_TOO_LONG;
    if (clip->size() >= kClipCapacity) return std::nullopt;
    return clip;
}

std::optional<Bytes> ReadClipFile(const wchar_t* path, long& refusal) {
    refusal = CLIP_NO_FILE;
    FILE* file = path ? _wfopen(path, L"rb") : nullptr;
    if (!file) return std::nullopt;
    Bytes clip(kClipCapacity);
    const size_t length = fread(clip.data(), 1, clip.size(), file);
    const bool failed = ferror(file) != 0;
    const bool whole = feof(file) != 0;
    fclose(file);
    if (failed) return std::nullopt;
    refusal = CLIP_TOO_LONG;
    if (!whole || length >= kClipCapacity) return std::nullopt;
    clip.resize(length);
    return clip;
}

}  // namespace

long CVKCameraBase::StartSpeaker() {
    m_bSpeakRequested = 1;
    // The live audio pump holds the camera's sound back while the user talks.
    if (m_pLiveVideoSock) m_pLiveVideoSock->m_hAudioStartEvent.Reset();
    m_bSpeaking = StartSpeakerCall() ? 1 : 0;
    if (!m_bSpeaking) PostToWindow(m_hWnd, WM_PLAYER_TALK_FAILED, 1);
    if (m_hWnd) SetTimer(m_hWnd, TIMER_CHECK_MIC, kMicCheckMs, CheckMicTimerProc);
    return 0;
}

BOOL CVKCameraBase::StartSpeakerCall() {
    if (!InitSpeakGraph()) return FALSE;
    if (m_pSpeakGraph->HasGraph() && FAILED(m_pSpeakGraph->RunGraph())) return FALSE;
    if (!InitSpeakSocketController() || !m_pSpeakSock) return FALSE;
    m_pSpeakSock->m_hTalkStartEvent.Set();
    return TRUE;
}

// Each start builds the graph afresh for the sample rate of the moment.
BOOL CVKCameraBase::InitSpeakGraph() try {
    if (m_pSpeakGraph) {
        m_pSpeakGraph->ReleaseGraph();
    } else {
        m_pSpeakGraph = std::make_unique<CSpeakGraph>();
    }
    CSpeakGraph& graph = *m_pSpeakGraph;
    const bool alaw = UsesAlaw(m_nSpeakerSampleRate);
    graph.m_nChannels = 1;
    graph.m_nSampleRate = alaw ? 8000 : 16000;
    graph.m_nBitsPerSample = 16;
    graph.m_nCodec = alaw ? AUDIO_CODEC_G711A : AUDIO_CODEC_G711U;
    return graph.CreateGraph() == S_OK && graph.BuildGraph() == S_OK && graph.ConnectGraph() == S_OK;
} catch (...) {
    return FALSE;
}

// A talk object that exists is stopped to be restarted: its stop posts the message on which the
// host calls StartSpeakSocket.
BOOL CVKCameraBase::InitSpeakSocketController() try {
    const AudioCodecType codec = UsesAlaw(m_nSpeakerSampleRate) ? AUDIO_CODEC_G711A : AUDIO_CODEC_G711U;
    if (m_pSpeakSock) {
        m_pSpeakSock->m_bKeepRunning = true;
        m_pSpeakSock->StopTalkCapture();
        m_pSpeakSock->SetTalkCodec(codec);
        m_pSpeakSock->StopTalking();
        return TRUE;
    }
    m_pSpeakSock = std::make_unique<CVKCamSock>(m_hWnd);
    m_pSpeakSock->SetTalkCodec(codec);
    return StartSpeakSocket();
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::StartSpeakSocket() {
    if (!m_pSpeakSock) return FALSE;
    m_pSpeakSock->Configure(MakeStreamConfig(MEDIA_KIND_VIDEO));
    if (m_pSpeakGraph) {
        if (ComPtr<CFilterNetSender> sender = m_pSpeakGraph->Sender()) m_pSpeakSock->SetTalkSender(sender);
    }
    m_pSpeakSock->SetSpeakType(m_nSpeakStreamType);
    return m_pSpeakSock->StartTalking();
}

long CVKCameraBase::StopSpeaker() {
    // The camera's sound plays again where its graph runs.
    if (m_pLiveVideoSock && m_pPreviewGraph && m_pPreviewGraph->IsAudioRunning())
        m_pLiveVideoSock->m_hAudioStartEvent.Set();
    if (m_pSpeakSock) {
        m_pSpeakSock->m_bKeepRunning = false;
        m_pSpeakSock->StopTalkCapture();
        m_pSpeakSock->StopTalking();
    }
    // The stream object goes first: it holds the graph's sender. The graph keeps its manager for
    // the next start, since some systems' managers leave a handle behind each time one goes.
    m_pSpeakSock.reset();
    if (m_pSpeakGraph) m_pSpeakGraph->ReleaseGraph();
    if (m_hWnd) KillTimer(m_hWnd, TIMER_CHECK_MIC);
    m_bSpeakRequested = 0;
    m_bSpeaking = 0;
    m_nMicMissCount = 0;
    return 0;
}

// Restarts talk once a microphone is there again.
long CVKCameraBase::OnCheckMic(UINT, WPARAM, LPARAM, BOOL&) {
    // A check already posted when talk stopped must not start it again.
    if (!m_bSpeakRequested) return S_OK;
    const ComApartment apartment;
    ComPtr<IBaseFilter> device;
    const HRESULT result = OpenAudioCaptureDevice(device);
    if (FAILED(result)) return result;
    device.Reset();
    switch (NextMicCheckStep(result == S_OK, m_bSpeaking, m_nMicMissCount)) {
    case MicCheckStep::kRestartTalk:
        StopSpeaker();
        StartSpeaker();
        break;
    case MicCheckStep::kTellMissing: PostToWindow(m_hWnd, WM_PLAYER_TALK_FAILED, 1); break;
    case MicCheckStep::kNothing: break;
    }
    return result;
}

long CVKCameraBase::sendAudioData(const wchar_t* data, long type, long* result) try {
    if (type != 1 && type != 2) return 0;
    if (!result) return 1;
    if (!m_pUploadSock) {
        m_pUploadSock = std::make_unique<CVKCamSock>(m_hWnd);
        StreamConfig config = MakeStreamConfig(MEDIA_KIND_NONE);
        m_pUploadSock->Configure(std::move(config));
    }
    long refusal = CLIP_NO_MEMORY;
    const std::optional<Bytes> clip = type == 1 ? DecodeClipText(data, refusal) : ReadClipFile(data, refusal);
    *result = clip ? m_pUploadSock->UploadUserAudio(*clip) : refusal;
    return 0;
} catch (...) {
    return 1;
}
