#include "core/frame.h"

#include <charconv>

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

ByteSpan FrameRecord::Payload() const {
    const auto size = static_cast<size_t>(length);
    return size <= kFrameCapacity ? ByteSpan(payload, size) : ByteSpan();
}

int64_t FrameRecord::PtsMs() const {
    int64_t value = 0;
    std::from_chars(std::begin(ptsText), std::end(ptsText), value);
    return value;
}
