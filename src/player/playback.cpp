// Device playback: the page's commands for playing a recording stored on the camera, at one of
// five scales, paused or picture by picture. Playback runs on the live-view road with a stream
// object of its own.
#include <algorithm>
#include <string_view>

#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr std::wstring_view kUnitScale = L"1/1";
constexpr std::wstring_view kFastestScale = L"4/1";
constexpr std::wstring_view kFastScale = L"2/1";

// The renderer's clock runs this much faster than the recording.
std::optional<float> RateOfScale(std::wstring_view scale) {
    constexpr struct {
        std::wstring_view scale;
        float rate;
    } kRates[] = {{L"4/1", 4.0f}, {L"2/1", 2.0f}, {L"1/1", 1.0f}, {L"1/2", 0.5f}, {L"1/4", 0.25f}};
    for (const auto& entry : kRates) {
        if (entry.scale == scale) return entry.rate;
    }
    return {};
}

// The list goes into the request's JSON as it stands, so only numbers with commas between them may
// pass, each bare or in double quotes as the camera's own requests carry event types; an empty list
// asks for every kind.
bool IsEventTypeList(std::wstring_view text) {
    const auto blank = [](wchar_t c) { return c == L' '; };
    const auto number = [](std::wstring_view digits) {
        return !digits.empty() &&
               std::ranges::all_of(digits, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    };
    if (std::ranges::all_of(text, blank)) return true;
    while (true) {
        const size_t comma = text.find(L',');
        std::wstring_view item = text.substr(0, comma);
        while (!item.empty() && blank(item.front())) item.remove_prefix(1);
        while (!item.empty() && blank(item.back())) item.remove_suffix(1);
        const bool quoted = item.size() >= 2 && item.front() == L'"' && item.back() == L'"';
        if (!number(quoted ? item.substr(1, item.size() - 2) : item)) return false;
        if (comma == std::wstring_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// The maximum wait for the decoder to keep the picture that a pause shows.
constexpr int kPausePolls = 51;
constexpr DWORD kSettleMs = 50;

ComPtr<CFilterNetReceiver> VideoReceiverOf(const CPreviewGraph* graph) {
    return graph ? graph->VideoReceiver() : ComPtr<CFilterNetReceiver>();
}

// What a seek's socket result tells the page.
long SeekOutcome(SockError sent) {
    switch (sent) {
    case SOCK_ERR_CLOSED: return -2;
    case SOCK_ERR_TIMEOUT: return -3;
    case SOCK_ERR_ARG:
    case SOCK_ERR_NO_ADDRESS:
    case SOCK_ERR_IO: return -4;
    default: return 0;
    }
}

}  // namespace

// ---- Properties ----

long CVKCameraBase::get_clientId(long* id) { return ReturnValue(id, m_nClientId); }

long CVKCameraBase::put_clientId(long id) {
    if (id > 0) m_nClientId = id;
    return 0;
}

long CVKCameraBase::get_startTime(long* time) { return ReturnValue(time, m_nStartTime); }

long CVKCameraBase::put_startTime(long time) {
    if (time >= 0) m_nStartTime = time;
    return 0;
}

long CVKCameraBase::put_playbackType(const wchar_t* eventTypes) {
    if (!eventTypes || !IsEventTypeList(eventTypes)) return 1;
    return CopyText(m_szPlaybackType, eventTypes) ? 0 : 1;
}

long CVKCameraBase::put_playbackScale(const wchar_t* scale) {
    return StorePageText(m_szPlaybackScale, scale, PageTextUse::kQuoted);
}

// ---- Starting ----

long CVKCameraBase::setPlaybackChn(long, long, long* result) {
    if (!result) return 1;
    if (m_nClientId == 0) {
        *result = -1;
        return 1;
    }
    if (m_nPlayMode == PLAY_MODE_LIVE) {
        *result = -2;
        return 0;
    }
    if (m_nPlayMode == PLAY_MODE_NONE) m_nPlayMode = PLAY_MODE_PLAYBACK;
    *result = 0;
    return 0;
}

long CVKCameraBase::playback() {
    if (m_nPlayMode != PLAY_MODE_PLAYBACK) return 1;
    if (m_pPlaybackSock && m_pPlaybackSock->IsReceiving()) return 0;
    m_nErrorState = 0;
    if (m_nSizeState == SIZE_UNKNOWN) {
        m_nSizeState = SIZE_START_PENDING;  // the first size starts it
    } else if (m_nSizeState == SIZE_KNOWN) {
        PlayVideoCall(0);
    }
    return 0;
}

// ---- Scale and seek ----

long CVKCameraBase::setPlaybackSeekScale(const wchar_t* scale, long time, long* result) {
    if (!result || !scale || !IsAcceptedPageText(scale, PageTextUse::kQuoted)) return 1;
    if (m_bRecording) StopRecord();
    if (!CopyText(m_szPlaybackScale, scale)) return 1;
    CVKCamSock* sock = m_pPlaybackSock.get();
    // A start time that the page set is kept: the seek goes there.
    if (time > 0 && m_nStartTime == 0) {
        m_nStartTime = time;
        if (sock) sock->m_llPlayTime = time;
    }
    if (!sock || !sock->IsReceiving()) {
        *result = -1;
        return 0;
    }
    *result = SeekOutcome(sock->SendPlaySeek(ToAnsi(m_szPlaybackScale), m_nStartTime));
    return 0;
}

long CVKCameraBase::setPlaybackScale(const wchar_t* scale) {
    if (!scale || !IsAcceptedPageText(scale, PageTextUse::kQuoted)) return 1;
    if (m_bRecording) StopRecord();
    CVKCamSock* sock = m_pPlaybackSock.get();
    if (!m_pPreviewGraph || !sock || !sock->IsReceiving()) return 1;
    CPreviewGraph& graph = *m_pPreviewGraph;

    if (m_szPlaybackScale == kFastestScale && scale == kFastScale) {
        // From key pictures only to every picture: the video starts again where it stands.
        sock->m_bVideoOutput = false;
        const auto resumeAt = static_cast<uint32_t>(sock->m_llPlayTime.load());
        if (!CopyText(m_szPlaybackScale, scale)) return 1;
        sock->SetPlaybackScale(ToAnsi(m_szPlaybackScale));
        PostToWindow(m_hWnd, WM_PLAYER_VIDEO_RESTART, static_cast<intptr_t>(resumeAt));
    } else {
        if (!CopyText(m_szPlaybackScale, scale)) return 1;
        sock->SendPlayScale(ToAnsi(m_szPlaybackScale));
        const bool unit = m_szPlaybackScale == kUnitScale;
        if (!unit && graph.IsAudioRunning()) {
            sock->m_bAudioOutput = false;
            Sleep(kSettleMs);
            graph.StopAudioGraph();
        } else if (unit && !graph.IsAudioRunning()) {
            if (const auto receiver = graph.AudioReceiver()) receiver->ResetTimestamps();
            graph.RunAudioGraph();
            sock->m_bAudioOutput = true;
        }
    }
    SetSpeedPlaybackControlMode();
    SetSourceFilterRate(m_szPlaybackScale);
    return 0;
}

long CVKCameraBase::speedPlaybackByDevice() {
    m_bDeviceSpeed = 1;
    if (m_pPreviewGraph) {
        if (const auto receiver = m_pPreviewGraph->VideoReceiver()) receiver->SetDeviceSpeed(true);
    }
    if (m_pPlaybackSock) m_pPlaybackSock->m_bDeviceSpeed = true;
    return 0;
}

long CVKCameraBase::SetSpeedPlaybackControlMode() {
    const ComPtr<CFilterNetReceiver> receiver = VideoReceiverOf(m_pPreviewGraph.get());
    if (!receiver) return 1;
    receiver->SetDeviceSpeed(m_bDeviceSpeed != 0);
    if (m_pPlaybackSock) m_pPlaybackSock->m_bDeviceSpeed = m_bDeviceSpeed != 0;
    return 0;
}

long CVKCameraBase::SetSourceFilterRate(const wchar_t* scale) {
    const ComPtr<CFilterNetReceiver> receiver = VideoReceiverOf(m_pPreviewGraph.get());
    if (!receiver) return 1;
    const std::optional<float> rate = scale ? RateOfScale(scale) : std::nullopt;
    if (!rate) return 0;
    receiver->SetRate(*rate);
    if (*rate == 1.0f && m_pPreviewGraph->IsAudioRunning()) {
        if (const auto audio = m_pPreviewGraph->AudioReceiver()) audio->SetRate(*rate);
    }
    return 0;
}

// ---- Pause, single steps, stop ----

long CVKCameraBase::pausePlayback(long pause) {
    if (!m_pPreviewGraph) return 1;
    CPreviewGraph& graph = *m_pPreviewGraph;
    CVKCamSock* sock = m_pPlaybackSock.get();
    const ComPtr<CFilterH264Decoder> decoder = graph.Decoder();
    const auto resetTimestamps = [](const ComPtr<CFilterNetReceiver>& receiver) {
        if (receiver) receiver->ResetTimestamps();
    };

    // The camera has finished, or the session broke: start again from the last picture shown.
    if (sock && !sock->IsReceiving() && pause == 0) {
        m_nStartTime = static_cast<int32_t>(static_cast<uint32_t>(sock->m_llPlayTime.load()));
        resetTimestamps(graph.VideoReceiver());
        resetTimestamps(graph.AudioReceiver());
        sock->m_bPaused = false;
        if (decoder) decoder->EndPausedPlayback();
        sock->m_bStepMode = false;
        PlayVideo();
    }
    if (!sock || !sock->IsReceiving()) return 1;

    if (pause == 1) {
        if (decoder) {
            decoder->SetPaused(true);
            for (int poll = 0; poll < kPausePolls && !decoder->HasLastPicture(); ++poll) Sleep(1);
        }
        sock->m_bPaused = true;
        Sleep(kSettleMs);
        graph.StopAudioGraph();
    } else if (pause == 0) {
        // The pumps hold until the graphs run again: a frame taken while a graph stands would be
        // lost, and the camera, told that it arrived, would send the next in its place.
        sock->m_bPaused = true;
        Sleep(kSettleMs);
        graph.StopVideoGraph();
        Sleep(kSettleMs);
        graph.StopAudioGraph();
        resetTimestamps(graph.VideoReceiver());
        if (decoder) {
            // Under its own lock: the streaming thread may be showing that picture right now.
            decoder->EndPausedPlayback();
            decoder->ContinueAfterRestart();
        }
        graph.RunVideoGraph();
        if (m_szPlaybackScale == kUnitScale) {
            resetTimestamps(graph.AudioReceiver());
            graph.RunAudioGraph();
        }
        sock->m_bStepMode = false;
        sock->m_bPaused = false;
    }
    return 0;
}

long CVKCameraBase::PlaySingleFrame() {
    CVKCamSock* sock = m_pPlaybackSock.get();
    if (m_nPlayMode != PLAY_MODE_PLAYBACK || !sock || !m_pPreviewGraph) return 1;
    if (const auto decoder = m_pPreviewGraph->Decoder()) decoder->SetSingleFrame(true);
    sock->m_bStepMode = true;
    sock->m_bVideoStep = true;
    sock->m_bAudioStep = true;
    return 0;
}

long CVKCameraBase::stopPlayback() {
    if (m_pPreviewGraph) {
        if (const auto decoder = m_pPreviewGraph->Decoder()) decoder->EndPausedPlayback();
    }
    if (m_pPlaybackSock) m_pPlaybackSock->m_bPaused = false;
    StopVideo();
    StopAudio();
    // Without its graph nothing would bring the video window back from the desktop.
    if (m_bFullScreen) SetFullScreenExe(0);
    // The stream's threads feed the graph, so the stream goes first.
    m_pPlaybackSock.reset();
    m_pPreviewGraph.reset();
    return 0;
}

int CVKCameraBase::GetPlaySockChannelId() {
    const CVKCamSock* sock = CurrentSock();
    return sock ? sock->m_nPlayChannelId.load() : -1;
}
