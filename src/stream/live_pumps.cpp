// The pumps of live view: from the queues into the preview graphs.
#include <utility>

#include "core/clock_text.h"
#include "stream/cam_sock.h"

namespace {

constexpr DWORD kIdleMs = 20;
// Without a frame for this long the renderer's clock gets a filler, so that it keeps running.
constexpr ULONGLONG kFillerAfterMs = 50;
constexpr int kMostStarvedPasses = 500;

}  // namespace

std::optional<FrameSlot> CVKCamSock::PopVideo() {
    CAutoLock lock(m_csQueue);
    if (m_videoQueue.IsFull()) m_queueRoom.Raise();
    return m_videoQueue.Pop();
}

std::optional<FrameSlot> CVKCamSock::PopAudio() {
    CAutoLock lock(m_csQueue);
    if (m_audioQueue.IsFull()) m_queueRoom.Raise();
    return m_audioQueue.Pop();
}

void CVKCamSock::CountStarvation() {
    bool starved = false;
    {
        CAutoLock lock(m_csReceiver);
        if (m_nFluencyMode == FLUENCY_SMOOTH && m_bStarveCheck && ++m_nStarveCount > kMostStarvedPasses) {
            m_nStarveCount = 0;
            starved = true;
        }
    }
    if (starved) Post(WM_PLAYER_RESTART_GRAPH);
}

// Over RTSP the page tells the camera's time; otherwise the stream's own time is the clock.
void CVKCamSock::ShowClock(int64_t streamTime) {
    std::shared_ptr<IRenderPath> target;
    {
        CAutoLock lock(m_csReceiver);
        target = m_pClockTarget;
    }
    if (!target) return;
    const int64_t pageTime = m_config.m_nConnectionType == CONNECTION_RTSP ? m_llOsdTime.load() : 0;
    if (const auto text = ClockTextOf(pageTime > 0 ? pageTime : streamTime)) {
        target->SetClockText(text->time, text->weekDay);
    }
}

void CVKCamSock::LiveVideoPump() {
    if (!m_videoPump.WaitFor(m_hVideoStartEvent)) return;
    bool first = true;
    int32_t lastTime = 0;
    ULONGLONG lastDelivery = GetTickCount64();

    while (!m_videoPump.Stopping()) {
        std::optional<FrameSlot> frame = PopVideo();
        // Every pass over an empty queue waits for the next frame, or 20 ms, also when no filler can
        // go: a stopped graph gives no sample, and the pump would spin. The starvation count is
        // of such passes.
        if (!frame) {
            m_videoPump.WaitFor(m_videoQueued, kIdleMs);
            frame = PopVideo();
        }
        if (frame) {
            lastTime = CVideoFrameQueue::GetSlotTime(*frame);
            m_llPlayTime = frame->time;
            if (std::exchange(first, false)) Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
            ShowClock(frame->time);
        } else {
            CountStarvation();
            if (GetTickCount64() - lastDelivery <= kFillerAfterMs) {
                m_videoPump.WaitFor(m_videoQueued, kIdleMs);
                continue;
            }
        }
        const ComPtr<CFilterNetReceiver> receiver = VideoReceiver();
        if (!receiver || !m_hVideoStartEvent.IsSet() || receiver->GetFrameBuffer() == 0) continue;
        SyncReceiverFluency(*receiver, lastTime);
        receiver->SetVideoFlag(true);
        receiver->DeliverStreamFrame(frame ? ByteSpan(frame->payload) : ByteSpan(kFillerFrame), lastTime);
        lastDelivery = GetTickCount64();
    }
}

void CVKCamSock::LiveAudioPump() {
    if (!m_audioPump.WaitFor(m_hAudioStartEvent)) return;
    while (!m_audioPump.Stopping()) {
        const std::optional<FrameSlot> frame = PopAudio();
        if (!frame) {
            m_audioPump.WaitFor(m_audioQueued, kIdleMs);
            continue;
        }
        const ComPtr<CFilterNetReceiver> receiver = AudioReceiver();
        if (!receiver || !m_hAudioStartEvent.IsSet() || receiver->GetFrameBuffer() == 0) continue;
        receiver->SetVideoFlag(false);
        receiver->DeliverStreamFrame(frame->payload, 0);
    }
}
