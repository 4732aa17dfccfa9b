/*
 * Pins down the edge cases of the core helpers: frame queues, Exp-Golomb reading, NAL units,
 * decimal parsing and the frame record. Each test builds its input by hand, so the expected values
 * follow from the literals beside them. The tests share no state, and only the queue tests use the
 * small helper for numbered frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/bit_reader.h"
#include "core/frame_queue.h"
#include "core/nal.h"
#include "core/strings.h"

namespace {

FrameSlot Numbered(int64_t number) { return {.payload = {1, 2}, .sequence = number}; }

TEST(FrameQueue, PushDropsTheOldestAndAppendNothing) {
    CFrameQueue queue(10);
    // Ten pushes leave frames 1 to 9, as frame 0 was dropped. Append then adds frame 10 and drops
    // nothing: ten payloads of 2 bytes make 20, and the first Pop gives 1.
    for (int i = 0; i < 10; ++i) queue.Push(Numbered(i));
    EXPECT_EQ(queue.GetCount(), 9u);
    queue.Append(Numbered(10));
    EXPECT_EQ(queue.GetBytes(), 20u);
    EXPECT_EQ(queue.Pop()->sequence, 1);
    // Push refuses an empty payload, and one that is a single byte over kFrameCapacity.
    EXPECT_FALSE(queue.Push({}));
    EXPECT_FALSE(queue.Push({.payload = Bytes(kFrameCapacity + 1)}));
}

TEST(FrameQueue, GateOpensOnceAboveItsThreshold) {
    CVideoFrameQueue queue(10);
    // With a threshold of 1, one waiting frame is not enough and the second opens the gate. It
    // then stays open as the count falls back to 1, so the last Pop fails only because the queue
    // is empty.
    queue.ArmGate(1);
    queue.Push(Numbered(0));
    EXPECT_FALSE(queue.Pop());
    queue.Push(Numbered(1));
    EXPECT_TRUE(queue.Pop());
    EXPECT_TRUE(queue.Pop());
    EXPECT_FALSE(queue.Pop());
}

TEST(BitReader, ReadsExpGolombAndNoticesTheEnd) {
    // The codes run across the byte borders: 1 is 0, 010 is 1, 011 is 2 or signed -1, 00100 is 3
    // or signed 2, and 00101 is 4. Seven zero bits remain, a prefix without its one bit, so the
    // next read runs off the end.
    const Bytes bytes = {0b1'010'011'0, 0b0100'0010, 0b1'0000000};
    BitReader reader(bytes);
    EXPECT_EQ(reader.GetUe(), 0u);
    EXPECT_EQ(reader.GetUe(), 1u);
    EXPECT_EQ(reader.GetSe(), -1);
    EXPECT_EQ(reader.GetSe(), 2);
    EXPECT_EQ(reader.GetUe(), 4u);
    EXPECT_FALSE(reader.Failed());
    reader.GetUe();
    EXPECT_TRUE(reader.Failed());
}

TEST(Nal, SplitsAtBothStartCodes) {
    // The two start codes in a row enclose an empty unit, which is skipped. The zero that opens a
    // four-byte start code does not count as the end of the unit before it.
    const Bytes frame = {0, 0, 0, 1, 0x67, 5, 0, 0, 1, 0, 0, 1, 0x68, 0, 0, 0, 1, 0x65, 0, 0, 3, 1};
    ByteSpan rest = frame;
    EXPECT_EQ(AsText(TakeNalUnit(rest)), "\x67\x05");
    EXPECT_EQ(AsText(TakeNalUnit(rest)), "\x68");
    // The 3 after two zeros only keeps the payload from looking like a start code, so 65 00 00 03
    // 01 becomes 65 00 00 01.
    EXPECT_EQ(RemoveEmulationPrevention(TakeNalUnit(rest)), (Bytes{0x65, 0, 0, 1}));
    EXPECT_TRUE(TakeNalUnit(rest).empty());
}

TEST(Nal, TellsKeyFrames) {
    const struct {
        VideoCodecType codec;
        Bytes frame;
        bool key;
    } cases[] = {
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x67, 1}, true},
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x41, 1}, false},
        {VIDEO_CODEC_H264, {0, 0, 1, 0x06, 1, 0, 0, 1, 0x65, 1}, true},
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x40, 1}, true},
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x2A, 1}, true},   // CRA
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x08, 1}, false},  // a plain slice that reads as an H.264 PPS
        {VIDEO_CODEC_H264, {0x65, 1, 2, 3, 4}, false},
    };
    // The codec is given here, so units such as the delimiter 0x09 are passed over until one
    // decides. The pointer difference prints the index of a failing case.
    for (const auto& c : cases) EXPECT_EQ(IsRandomAccessFrame(c.codec, c.frame), c.key) << &c - cases;
}

TEST(Nal, TellsKeyFramesOfEitherCodecByTheFirstUnit) {
    const struct {
        Bytes frame;
        bool key;
    } cases[] = {
        {{0, 0, 0, 1, 0x67, 1}, true},      // H.264 parameter set
        {{0, 0, 1, 0x65, 1}, true},         // H.264 IDR slice, short start code
        {{0, 0, 0, 1, 0x41, 1}, false},     // H.264 slice
        {{0, 0, 0, 1, 0x40, 1, 2}, true},   // H.265 VPS
        {{0, 0, 0, 1, 0x26, 1, 2}, true},   // H.265 IDR
        {{0, 0, 0, 1, 0x28, 1, 2}, true},   // H.265 IDR without leading pictures
        {{0, 0, 0, 1, 0x02, 1, 2}, false},  // H.265 slice
        {{0, 0, 0, 1, 0x2A, 1, 2}, false},  // H.265 CRA
        {{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x67}, false},
        {{0, 0, 1, 0x65}, false},  // too short
        {{0, 1, 0, 1, 0x65, 1}, false},
    };
    // Without a codec only the first unit counts: a delimiter in front of 0x67 gives false, and so
    // does the CRA picture that IsRandomAccessFrame accepts.
    for (const auto& c : cases) EXPECT_EQ(IsKeyFrame(c.frame), c.key) << &c - cases;
}

TEST(Strings, ParseDecimalStopsAndClamps) {
    // A leading space and a sign are accepted, and the comma ends the number. Text without leading
    // digits gives 0, and values outside 32 bits stop at the nearest limit.
    EXPECT_EQ(ParseDecimal(" -52406,"), -52406);
    EXPECT_EQ(ParseDecimal("x1"), 0);
    EXPECT_EQ(ParseDecimal("99999999999999999999999"), INT32_MAX);
    EXPECT_EQ(ParseDecimal("-2147483649"), INT32_MIN);
}

}  // namespace

namespace {

TEST(FrameRecord, WrittenIntoBytesReadsAsTheRecordThatAssignMakes) {
    FrameSlot frame{.payload = {1, 2, 3, 4, 5},
                    .time = 1'700'000'123,
                    .ptsMs = 95'443'000,
                    .frameType = 5,
                    .sequence = 1LL << 40};
    // The 0xEE filling makes a write past the record visible in the ten spare bytes.
    std::vector<uint8_t> bytes(sizeof(FrameRecord) + 10, 0xEE);
    ASSERT_TRUE(WriteFrameRecord(bytes, frame));
    // Copying the bytes into a real FrameRecord lets its fields be read without casting the byte
    // buffer.
    const auto written = std::make_unique<FrameRecord>();
    std::memcpy(written.get(), bytes.data(), sizeof(FrameRecord));
    const auto assigned = std::make_unique<FrameRecord>();
    assigned->Assign(frame);
    EXPECT_EQ(written->length, 5);
    EXPECT_TRUE(std::ranges::equal(written->Payload(), assigned->Payload()));
    EXPECT_STREQ(written->timeText, "1700000123");
    EXPECT_EQ(written->PtsMs(), 95'443'000);
    EXPECT_EQ(written->frameType, 5);
    EXPECT_EQ(written->sequence, 1LL << 40);
    EXPECT_EQ(bytes[sizeof(FrameRecord)], 0xEE) << "nothing past the record";

    // A buffer one byte too short is refused, and so is a payload one byte over the capacity.
    EXPECT_FALSE(WriteFrameRecord(std::span(bytes).first(sizeof(FrameRecord) - 1), frame));
    frame.payload.resize(kFrameCapacity + 1);
    EXPECT_FALSE(WriteFrameRecord(bytes, frame));
}

}  // namespace
