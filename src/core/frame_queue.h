#pragma once

#include <deque>
#include <optional>

#include "core/frame.h"

// Frames waiting for another thread. It has no lock: its owner's lock guards every call.
class CFrameQueue {
public:
    // As in a ring, one slot stays empty: the queue is full with slots - 1 frames.
    explicit CFrameQueue(size_t slots) : m_limit(slots - 1) {}

    // A full queue drops its oldest frame. An empty or over-long frame is refused.
    bool Push(FrameSlot frame);

    // Drops nothing, even beyond the limit: for a producer that waits while the queue is full.
    bool Append(FrameSlot frame);

    std::optional<FrameSlot> Pop();
    void Clear();

    size_t GetCount() const { return m_frames.size(); }
    size_t GetBytes() const { return m_bytes; }
    bool IsFull() const { return m_frames.size() >= m_limit; }

private:
    std::deque<FrameSlot> m_frames;
    size_t m_limit;
    size_t m_bytes = 0;
};

// Adds a pre-buffer gate.
class CVideoFrameQueue : public CFrameQueue {
public:
    using CFrameQueue::CFrameQueue;

    // Holds frames back, once, until more than this many are queued.
    void ArmGate(size_t threshold) { m_threshold = threshold; }

    bool CheckReady();
    std::optional<FrameSlot> Pop() { return CheckReady() ? CFrameQueue::Pop() : std::nullopt; }

    // The time that a frame is delivered with: its presentation time, or -1 when it has none.
    static int32_t GetSlotTime(const FrameSlot& frame);

private:
    size_t m_threshold = 0;
};
