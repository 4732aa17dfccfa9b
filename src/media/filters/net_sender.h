// The end of the talk graph. It renders nothing: each encoded sample becomes a frame that waits
// for the talk stream object's capture thread.
#pragma once

#include <atomic>
#include <optional>

#include "core/frame_queue.h"
#include "platform/dshow/input_pin.h"

class CFilterNetSender;

class CNetInputPin final : public CRenderedInputPin {
public:
    explicit CNetInputPin(CFilterNetSender& owner);

    HRESULT CheckMediaType(const CMediaType& type) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

private:
    HRESULT OnSample(IMediaSample& sample) override;

    CFilterNetSender& m_owner;
};

class CFilterNetSender final : public CBaseFilter {
public:
    // One slot stays empty, as in every ring: 29 frames wait at most, and a full queue loses its
    // oldest, so that a slow uplink hears the latest words.
    static constexpr size_t kQueueSlots = 30;

    CFilterNetSender();

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

    // Refuses every connection while set; the talk graph clears it once it has made the filter.
    void SetVideoFlag(bool video) { m_bVideo = video; }
    bool IsVideo() const { return m_bVideo; }

    // Any thread. The oldest frame, or none.
    std::optional<FrameSlot> PopFrame();
    size_t QueuedFrames();
    // Raised whenever a frame is queued, so that the taker need not poll.
    const Signal& FrameQueued() const { return m_queued; }

private:
    friend class CNetInputPin;
    void Queue(ByteSpan bytes);

    CNetInputPin m_pin{*this};
    std::atomic<bool> m_bVideo = true;
    CFrameQueue m_queue{kQueueSlots};  // guarded by the filter lock
    Signal m_queued;
};
