#include "core/frame_queue.h"

bool CFrameQueue::Push(FrameSlot frame) {
    if (!Append(std::move(frame))) return false;
    while (m_frames.size() > m_limit) Pop();
    return true;
}

bool CFrameQueue::Append(FrameSlot frame) {
    if (frame.payload.empty() || frame.payload.size() > kFrameCapacity) return false;
    m_frames.push_back(std::move(frame));
    m_bytes += m_frames.back().payload.size();
    return true;
}

std::optional<FrameSlot> CFrameQueue::Pop() {
    if (m_frames.empty()) return {};
    FrameSlot frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_bytes -= frame.payload.size();
    return frame;
}

void CFrameQueue::Clear() {
    m_frames.clear();
    m_bytes = 0;
}

bool CVideoFrameQueue::CheckReady() {
    if (GetCount() <= m_threshold) return false;
    m_threshold = 0;
    return true;
}

int32_t CVideoFrameQueue::GetSlotTime(const FrameSlot& frame) {
    return frame.ptsMs > 0 ? static_cast<int32_t>(frame.ptsMs & INT32_MAX) : -1;
}
