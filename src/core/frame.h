#pragma once

#include <cstddef>

#include "core/bytes.h"

// No frame is longer: every producer refuses more.
inline constexpr size_t kFrameCapacity = 5'262'880;

// The frame type of a picture that playback decodes without showing it, and the bytes in front of
// such a frame that tell the decoder so.
inline constexpr int32_t DECODE_ONLY_FRAME = 5;
inline constexpr uint8_t kDecodeOnlyPrefix[] = {0x00, 0x00, 0xDE, 0xCC};

// One frame on its way between threads. It is moved, so its bytes stay where they were received.
struct FrameSlot {
    Bytes payload;
    int64_t time = 0;   // the camera's clock, in seconds
    int64_t ptsMs = 0;  // the presentation time; it wraps as a 33-bit 90 kHz clock does
    int32_t frameType = 0;
    int64_t sequence = 0;  // of the device part that completed the frame
    // Some of its stream was lost since the frame before, so pictures up to the next key picture may
    // refer to what never came.
    bool afterLoss = false;
};

// One frame as the record graph carries it: a whole record is one media sample.
struct FrameRecord {
    uint8_t payload[kFrameCapacity];
    int32_t length;
    char timeText[64];  // decimal seconds
    char ptsText[64];   // decimal milliseconds
    int32_t remainingSeconds;
    int32_t frameType;
    int32_t padding;
    int64_t sequence;

    // Sets every field; the payload beyond the frame stays as it was.
    void Assign(const FrameSlot& frame);

    // Empty when the length is out of range.
    ByteSpan Payload() const;
    int64_t PtsMs() const;
};

// Lays the frame out in the bytes as a FrameRecord, without writing the unused rest of its payload,
// so that a sample carries a record at the cost of its frame. False, with nothing written, when the
// bytes cannot hold a record or the frame is too long.
bool WriteFrameRecord(std::span<uint8_t> target, const FrameSlot& frame);

static_assert(offsetof(FrameRecord, length) == 5'262'880);
static_assert(offsetof(FrameRecord, ptsText) == 5'262'948);
static_assert(offsetof(FrameRecord, frameType) == 5'263'016);
static_assert(offsetof(FrameRecord, sequence) == 5'263'024);
static_assert(sizeof(FrameRecord) == 5'263'032);
