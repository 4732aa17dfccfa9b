#include "core/frame.h"

#include <charconv>
#include <cstring>

namespace {

void WriteDecimal(std::span<char> text, int64_t value) {
    std::ranges::fill(text, '\0');
    std::to_chars(text.data(), text.data() + text.size(), value);
}

}  // namespace

void FrameRecord::Assign(const FrameSlot& frame) {
    length = frame.payload.size() <= kFrameCapacity ? static_cast<int32_t>(frame.payload.size()) : 0;
    std::copy_n(frame.payload.begin(), length, payload);
    WriteDecimal(timeText, frame.time);
    WriteDecimal(ptsText, frame.ptsMs);
    remainingSeconds = 0;
    frameType = frame.frameType;
    padding = 0;
    sequence = frame.sequence;
}

bool WriteFrameRecord(std::span<uint8_t> target, const FrameSlot& frame) {
    if (target.size() < sizeof(FrameRecord) || frame.payload.size() > kFrameCapacity) return false;
    // The fields after the payload, built apart: the record is too large for a stack.
    struct Tail {
        int32_t length;
        char timeText[64];
        char ptsText[64];
        int32_t remainingSeconds;
        int32_t frameType;
        int32_t padding;
        int64_t sequence;
    } tail{};
    static_assert(sizeof(Tail) == sizeof(FrameRecord) - offsetof(FrameRecord, length));
    tail.length = static_cast<int32_t>(frame.payload.size());
    WriteDecimal(tail.timeText, frame.time);
    WriteDecimal(tail.ptsText, frame.ptsMs);
    tail.frameType = frame.frameType;
    tail.sequence = frame.sequence;
    std::ranges::copy(frame.payload, target.begin());
    std::memcpy(target.data() + offsetof(FrameRecord, length), &tail, sizeof tail);
    return true;
}

ByteSpan FrameRecord::Payload() const {
    const auto size = static_cast<size_t>(length);
    return size <= kFrameCapacity ? ByteSpan(payload, size) : ByteSpan();
}

int64_t FrameRecord::PtsMs() const {
    int64_t value = 0;
    std::from_chars(std::begin(ptsText), std::end(ptsText), value);
    return value;
}
