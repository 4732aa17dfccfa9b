// The record pumps: from the record queues into the record graph's receivers.
#include "stream/cam_sock.h"

namespace {

constexpr DWORD kIdleMs = 10;
// Below this, with no change since the last look, the drive is full: the recording ends.
constexpr int64_t kLeastFreeBytes = 5 * 1024 * 1024;

}  // namespace

void CVKCamSock::SetRecordReceivers(ComPtr<CFilterBufReceiver> video, ComPtr<CFilterBufReceiver> audio) {
    CAutoLock lock(m_csReceiver);
    m_pVideoRecReceiver = std::move(video);
    m_pAudioRecReceiver = std::move(audio);
}

void CVKCamSock::SetRecordPath(std::wstring path) {
    if (!m_videoRecPump.Exists()) m_szRecordPath = std::move(path);
}

void CVKCamSock::StartRecording() {
    m_hRecordEvent.Set();
    m_llLastFreeSpace = -1;
    m_videoRecPump.Start([this] { VideoRecordPump(); });
    m_audioRecPump.Start([this] { AudioRecordPump(); });
    m_hVideoRecordEvent.Set();
    m_hAudioRecordEvent.Set();
}

void CVKCamSock::StopRecording() {
    m_hRecordEvent.Reset();
    // What is queued still goes into this file: the pumps drain before they end.
    m_videoRecPump.Stop();
    m_audioRecPump.Stop();
    m_hVideoRecordEvent.Reset();
    m_hAudioRecordEvent.Reset();
    SetRecordReceivers({}, {});
    CAutoLock lock(m_csQueue);
    m_videoRecQueue.Clear();
    m_audioRecQueue.Clear();
}

void CVKCamSock::HoldRecording() {
    m_videoRecPump.Stop();
    m_audioRecPump.Stop();
    SetRecordReceivers({}, {});
}

void CVKCamSock::QueueRecord(CFrameQueue& queue, const FrameSlot& frame) {
    if (!m_hRecordEvent.IsSet()) return;
    queue.Push(frame);
    m_recordQueued.Raise();
}

std::optional<FrameSlot> CVKCamSock::PopRecord(CFrameQueue& queue) {
    CAutoLock lock(m_csQueue);
    return queue.Pop();
}

// The drive of the record file must keep room; a drive that cannot be asked is reported once.
bool CVKCamSock::HasRoomOnRecordDrive(bool& reportedFailure) {
    const size_t separator = m_szRecordPath.find(L'\\');
    if (separator == std::wstring::npos) return true;
    const std::wstring drive = m_szRecordPath.substr(0, separator + 1);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(drive.c_str(), &available, nullptr, nullptr)) {
        if (!std::exchange(reportedFailure, true)) {
            Post(WM_PLAYER_RECORD_STATE, RECORD_DISK_UNAVAILABLE);
            Post(WM_PLAYER_RECORD_STOP);
        }
        return true;
    }
    const auto free = static_cast<int64_t>(available.QuadPart);
    if (free == m_llLastFreeSpace && free < kLeastFreeBytes) {
        Post(WM_PLAYER_RECORD_STATE, RECORD_DISK_FULL);
        return false;
    }
    m_llLastFreeSpace = free;
    return true;
}

void CVKCamSock::VideoRecordPump() {
    bool draining = false;
    bool reportedFailure = false;
    while (true) {
        draining |= m_videoRecPump.Stopping();
        const std::optional<FrameSlot> frame = PopRecord(m_videoRecQueue);
        if (!frame) {
            if (draining) return;
            m_videoRecPump.WaitFor(m_recordQueued, kIdleMs);
            continue;
        }
        ComPtr<CFilterBufReceiver> receiver;
        {
            CAutoLock lock(m_csReceiver);
            receiver = m_pVideoRecReceiver;
        }
        if (!m_hVideoRecordEvent.IsSet() || !receiver || receiver->GetFrameBuffer() == 0) continue;
        receiver->DeliverRecord(*frame);
        if (!draining && !HasRoomOnRecordDrive(reportedFailure)) draining = true;
    }
}

void CVKCamSock::AudioRecordPump() {
    while (true) {
        const bool draining = m_audioRecPump.Stopping();
        const std::optional<FrameSlot> frame = PopRecord(m_audioRecQueue);
        if (!frame) {
            if (draining) return;
            m_audioRecPump.WaitFor(m_recordQueued, kIdleMs);
            continue;
        }
        ComPtr<CFilterBufReceiver> receiver;
        {
            CAutoLock lock(m_csReceiver);
            receiver = m_pAudioRecReceiver;
        }
        if (!m_hAudioRecordEvent.IsSet() || !receiver) continue;
        receiver->Pin().SetAudioFormat(GetAudioFormat());
        if (receiver->GetFrameBuffer() != 0) receiver->DeliverRecord(*frame);
    }
}
