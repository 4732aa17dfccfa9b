// The pumps of device playback: from the queues into the preview graphs, paced by the receiver's
// playback clock, held by a pause or a single step, and acknowledging what they take so that the
// camera's data window moves on.
#include <cstdlib>

#include "core/nal.h"
#include "stream/cam_sock.h"

namespace {

constexpr DWORD kIdleMs = 20;
// A paused or stepping pump moves the receiver's clock by one filler a picture's time.
constexpr DWORD kHeldPassMs = 40;
constexpr DWORD kDroppedSoundMs = 5;
// The camera's window of 40 parts moves on by this many at a time.
constexpr int64_t kAckStride = 10;
// A frame this close to the requested time ends a seek.
constexpr int64_t kSeekReachedSeconds = 5;
// At the fastest scale the clock shown runs this far behind the key pictures.
constexpr int64_t kFastestLagSeconds = 8;
constexpr std::string_view kFastestScale = "4/1";

}  // namespace

bool CVKCamSock::AtFastestScale() const {
    CAutoLock lock(m_csPlay);
    return m_config.m_szScale == kFastestScale;
}

int32_t CVKCamSock::RequestedStartTime() const {
    CAutoLock lock(m_csPlay);
    return m_config.m_nStartTime;
}

// Both pumps take frames, so the acknowledged sequence only ever grows.
void CVKCamSock::AcknowledgeUpTo(int64_t sequence) {
    int64_t acked = m_llAckedSeq.load();
    while (sequence >= acked + kAckStride) {
        if (m_llAckedSeq.compare_exchange_weak(acked, sequence)) {
            SendSequenceAck(sequence, ACK_STREAM);  // a lost acknowledgement is followed by the next
            return;
        }
    }
}

void CVKCamSock::PlaybackVideoPump() {
    if (!m_videoPump.WaitFor(m_hVideoStartEvent)) return;
    bool connectPosted = false;
    int32_t deliveryTime = 0;

    while (!m_videoPump.Stopping()) {
        if (!m_bVideoOutput) {
            m_videoPump.Pause(kIdleMs);
            continue;
        }
        // Held: the decoder shows its last picture again for each filler.
        const bool stepping = m_bStepMode;
        if (m_bPaused || (stepping && !m_bVideoStep)) {
            m_videoPump.Pause(kHeldPassMs);
            const ComPtr<CFilterNetReceiver> receiver = VideoReceiver();
            if (!receiver || receiver->GetFrameBuffer() == 0) continue;
            if (m_bPaused) {
                deliveryTime += static_cast<int32_t>(kHeldPassMs);
                receiver->DeliverPlaybackFrame(kFillerFrame, deliveryTime);
            } else {
                SyncReceiverFluency(*receiver, deliveryTime);
                receiver->DeliverStreamFrame(kFillerFrame, deliveryTime);
            }
            continue;
        }

        std::optional<FrameSlot> frame = PopVideo();
        if (!frame) {
            // The camera has sent all; once the last frame is out the page learns of it. The pump
            // stays, so that a seek brings the playback back.
            if (m_bFinished.exchange(false)) Post(WM_PLAYER_STREAM_STATUS, STREAM_FINISHED);
            m_videoPump.WaitFor(m_videoQueued, kIdleMs);
            continue;
        }
        deliveryTime = CVideoFrameQueue::GetSlotTime(*frame);
        AcknowledgeUpTo(frame->sequence);
        const bool fastest = AtFastestScale();
        if (fastest && !m_bDeviceSpeed && !IsKeyFrame(frame->payload)) continue;

        if (m_bSeekPending) {
            if (std::llabs(frame->time - RequestedStartTime()) < kSeekReachedSeconds) {
                m_bSeekPending = false;
                Post(WM_PLAYER_STREAM_STATUS, STREAM_RUNNING);
            } else if (fastest) {
                continue;
            }
        } else {
            m_llPlayTime = frame->time;
            if (!std::exchange(connectPosted, true)) Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
        }
        if (fastest) m_llPlayTime -= kFastestLagSeconds;

        const ComPtr<CFilterNetReceiver> receiver = VideoReceiver();
        if (!receiver || !m_hVideoStartEvent.IsSet() || receiver->GetFrameBuffer() == 0) continue;
        receiver->SetVideoFlag(true);
        receiver->DeliverPlaybackFrame(frame->payload, deliveryTime, frame->frameType == DECODE_ONLY_FRAME);
        // A frame taken before the step was asked is not the step, which follows it.
        if (stepping) m_bVideoStep = false;
    }
}

void CVKCamSock::PlaybackAudioPump() {
    if (!m_audioPump.WaitFor(m_hAudioStartEvent)) return;
    while (!m_audioPump.Stopping()) {
        if (m_bPaused || (m_bStepMode && !m_bAudioStep)) {
            m_audioPump.Pause(kIdleMs);
            continue;
        }
        const std::optional<FrameSlot> frame = PopAudio();
        if (!frame) {
            m_audioPump.WaitFor(m_audioQueued, kIdleMs);
            continue;
        }
        AcknowledgeUpTo(frame->sequence);
        // Sound plays at the recorded pace only; at another the frames are taken and forgotten.
        if (!m_bAudioOutput) {
            m_audioPump.Pause(kDroppedSoundMs);
            continue;
        }
        const ComPtr<CFilterNetReceiver> receiver = AudioReceiver();
        if (!receiver || !m_hAudioStartEvent.IsSet() || receiver->GetFrameBuffer() == 0) {
            m_audioPump.Pause(kIdleMs);
            continue;
        }
        receiver->SetVideoFlag(false);
        receiver->DeliverPlaybackFrame(frame->payload, static_cast<int>(frame->ptsMs & INT32_MAX));
        m_bAudioStep = false;
    }
}
