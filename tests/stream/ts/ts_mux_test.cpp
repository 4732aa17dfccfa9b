/*
 * Tests the TS muxer with the frame queues in front of it and the packet ring behind it. A frame
 * is pushed into the queue of its stream and then gets its times and flags. A call of
 * TsMuxWritePacket chooses a program and a stream, builds at most one packet and tells by its
 * result whether a frame or a configuration was finished. The ring is drained into a byte list,
 * which a reader takes apart for the checks. Queue and ring are first tested alone, then with the
 * muxer through a fixture that owns them.
 */
#include "stream/ts/ts_mux.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "stream/ts/ts_read_back.h"

namespace {

constexpr int64_t kWrap = int64_t{1} << 33;

Bytes FrameOf(size_t length, uint8_t seed = 0) {
    Bytes frame(length);
    for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(seed + i * 13);
    return frame;
}

// A missing decoding time is kTsNoTime and not 0, because 0 is a valid time.
TsFrameInfo At(int64_t pts, uint32_t flags = 0, int64_t dts = kTsNoTime) {
    return {.flags = flags, .pts = pts, .dts = dts};
}

Bytes Join(std::initializer_list<ByteSpan> parts) {
    Bytes joined;
    for (const ByteSpan part : parts) Append(joined, part);
    return joined;
}

uint16_t PidOf(const Bytes& packet) { return ReadBigEndian<uint16_t>(packet, 1) & 0x1FFF; }

// A muxer over programs of up to two streams, each stream with a queue of its own.
struct Muxer {
    // The muxer gets pointers to the ring and the queues of this same object, so a copy would
    // write into the buffers of the first; copying is deleted below. The queues array has room for
    // two layouts. 3,760 bytes are 20 packets, but as one byte stays free the ring takes 19.
    explicit Muxer(std::vector<TsProgramStreams> layouts = {TS_PROGRAM_FIRST}, size_t ringSize = 3'760,
                   size_t queueSize = kTsFrameQueueSize) {
        EXPECT_EQ(TsRingInit(ring, ringSize), TS_OK);
        EXPECT_EQ(TsMuxOpen(mux), TS_OK);
        EXPECT_EQ(TsMuxSetupPrograms(layouts, mux), TS_OK);
        mux.ring = &ring;
        for (size_t p = 0; p < layouts.size(); ++p) {
            for (size_t s = 0; s < 2; ++s) {
                EXPECT_EQ(TsFrameQueueInit(queues[p][s], queueSize), TS_OK);
                mux.programs[p].streams[s].queue = &queues[p][s];
            }
        }
    }
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // The info goes to the frame pushed last, so it has to follow the push. A failed ASSERT here
    // leaves this helper only, not the test that called it.
    void Push(size_t stream, ByteSpan frame, TsFrameInfo info = {}, size_t program = 0) {
        ASSERT_EQ(TsFrameQueuePush(queues[program][stream], frame), TS_OK);
        ASSERT_EQ(TsFrameQueueSetInfo(queues[program][stream], info), TS_OK);
    }

    // Writes until no frame is due, taking the packets out of the ring after each call.
    std::vector<int> Run() {
        std::vector<int> results;
        for (int result = TS_OK; result != TS_ERR_NO_FRAME && results.size() < 10'000;) {
            result = TsMuxWritePacket(mux);
            TsRingDrain(ring, out);
            results.push_back(result);
        }
        return results;
    }

    TsRing ring;
    std::array<std::array<TsFrameQueue, 2>, 2> queues;
    TsMux mux;
    Bytes out;
};

TEST(TsMuxFrameQueue, RefusesWhatDoesNotFitAndKeepsEachFrameWhole) {
    TsFrameQueue queue;
    ASSERT_EQ(TsFrameQueueInit(queue), TS_OK);
    TsFrameInfo info;
    EXPECT_EQ(TsFrameQueueFront(queue, info), TS_ERR_REFUSED);
    EXPECT_EQ(TsFrameQueuePop(queue), TS_ERR_REFUSED);
    // The info belongs to a frame already pushed, so an empty queue refuses it.
    EXPECT_EQ(TsFrameQueueSetInfo(queue, {}), TS_ERR_REFUSED);
    EXPECT_EQ(TsFrameQueueFrontLength(queue), 0u);
    EXPECT_EQ(TsFrameQueuePush(queue, {}), TS_ERR_REFUSED);
    EXPECT_EQ(TsFrameQueuePush(queue, FrameOf(4'096)), TS_ERR_REFUSED) << "one byte stays free";

    // A frame too long for the end of the buffer goes to its start, in front of the oldest frame.
    const struct {
        size_t push;  // 0: pop instead
        TsResult result;
    } steps[] = {{3'000, TS_OK},          {1'000, TS_OK}, {0, TS_OK},          {200, TS_OK},
                 {2'800, TS_ERR_REFUSED}, {2'799, TS_OK}, {1, TS_ERR_REFUSED}, {0, TS_OK}};
    // In 4,096 bytes the first two frames end at 4,000. After the pop, 200 bytes do not fit into
    // the 96 at the end and go to the start. From there to the oldest frame at 3,000 are 2,800
    // bytes, one of which must stay free: 2,800 is refused, 2,799 goes in, and then not even one
    // byte does.
    std::vector<Bytes> queued;
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].push == 0) {
            ASSERT_EQ(TsFrameQueuePop(queue), TS_OK);
            queued.erase(queued.begin());
        } else {
            const Bytes frame = FrameOf(steps[i].push, static_cast<uint8_t>(i));
            ASSERT_EQ(TsFrameQueuePush(queue, frame), steps[i].result) << "step " << i;
            // A refused push must leave the queue as it was, so only accepted frames are expected
            // back.
            if (steps[i].result == TS_OK) queued.push_back(frame);
        }
    }
    for (const Bytes& frame : queued) {
        const ByteSpan front = TsFrameQueueFrontBytes(queue);
        EXPECT_EQ(Bytes(front.begin(), front.end()), frame);
        EXPECT_EQ(TsFrameQueueFrontLength(queue), frame.size());
        ASSERT_EQ(TsFrameQueuePop(queue), TS_OK);
    }

    // One slot stays empty.
    for (size_t n = 1; n < kTsFrameSlots; ++n) ASSERT_EQ(TsFrameQueuePush(queue, FrameOf(1)), TS_OK) << n;
    EXPECT_TRUE(TsFrameQueueIsFull(queue));
    EXPECT_EQ(TsFrameQueuePush(queue, FrameOf(1)), TS_ERR_REFUSED);

    TsFrameQueueFree(queue);
    EXPECT_EQ(TsFrameQueueFrontLength(queue), 0u);
    EXPECT_EQ(TsFrameQueuePush(queue, FrameOf(1)), TS_ERR_REFUSED);
}

TEST(TsMuxFrameQueue, MapsTimesOntoOneTimelineAcrossAClockWrap) {
    TsFrameQueue queue;
    ASSERT_EQ(TsFrameQueueInit(queue), TS_OK);
    const struct {
        int64_t pts, dts, mappedPts, mappedDts;
    } frames[] = {
        {kWrap - 180'000, kTsNoTime, kWrap - 180'000, kTsNoTime},
        {kWrap - 90'000, kWrap - 93'000, kWrap - 90'000, kWrap - 93'000},
        {3'000, 0, kWrap + 3'000, kWrap},                        // the clock wrapped
        {kWrap - 60'000, kTsNoTime, kWrap - 60'000, kTsNoTime},  // late, from before the wrap
        {93'000, kTsNoTime, kWrap + 93'000, kTsNoTime},
        {1'893'000, kTsNoTime, kWrap + 1'893'000, kTsNoTime},  // a jump of 20 s keeps the offset
        {1'900'000, kTsNoTime, kWrap + 1'900'000, kTsNoTime},
    };
    // The third frame falls from 2^33 - 90,000 to 3,000, which is a wrap, so 2^33 is added. The
    // late frame at 2^33 - 60,000 belongs before the wrap and stays as it is, and the one after it
    // gets the offset again. kTsNoTime must come through unchanged, or it would turn into a time.
    for (const auto& f : frames) {
        ASSERT_EQ(TsFrameQueuePush(queue, FrameOf(10)), TS_OK);
        ASSERT_EQ(TsFrameQueueSetInfo(queue, At(f.pts, 0, f.dts)), TS_OK);
        // Looking at the front twice must give the same times: the offset may not be added again
        // while the frame stays there.
        for (int again = 0; again < 2; ++again) {
            TsFrameInfo mapped;
            ASSERT_EQ(TsFrameQueueFront(queue, mapped), TS_OK);
            EXPECT_EQ(mapped.pts, f.mappedPts) << f.pts;
            EXPECT_EQ(mapped.dts, f.mappedDts) << f.pts;
        }
        ASSERT_EQ(TsFrameQueuePop(queue), TS_OK);
    }
}

TEST(TsMuxRing, KeepsOneByteFreeAndDrainsInOrderAcrossTheEnd) {
    TsRing ring;
    // A packet of 188 bytes and the byte that stays free need 189.
    EXPECT_EQ(TsRingInit(ring, kTsPacketSize), TS_ERR_REFUSED);
    ASSERT_EQ(TsRingInit(ring, 500), TS_OK);
    std::array<uint8_t, kTsPacketSize> packets[3];
    for (uint8_t i = 0; i < 3; ++i) packets[i].fill(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(TsRingPutPacket(ring, packets[0]), TS_OK);
    EXPECT_EQ(TsRingPutPacket(ring, packets[1]), TS_OK);
    // Two packets take 376 of the 500 bytes; a third would need 564.
    EXPECT_EQ(TsRingPutPacket(ring, packets[2]), TS_ERR_REFUSED);
    Bytes out;
    EXPECT_EQ(TsRingDrain(ring, out), 2 * kTsPacketSize);
    // Writing goes on at 376, so 124 bytes of this packet lie at the end and 64 at the start.
    EXPECT_EQ(TsRingPutPacket(ring, packets[2]), TS_OK);  // split at the buffer's end
    EXPECT_EQ(TsRingDrain(ring, out), kTsPacketSize);
    Bytes expected;
    for (const auto& packet : packets) Append(expected, packet);
    EXPECT_EQ(out, expected);
    // Both counters are totals that draining does not reset.
    EXPECT_EQ(ring.bytesWritten, 3 * kTsPacketSize);
    EXPECT_EQ(ring.bytesRead, 3 * kTsPacketSize);
    TsRingFree(ring);
    EXPECT_EQ(TsRingUsed(ring), 0u);
    EXPECT_EQ(TsRingPutPacket(ring, packets[0]), TS_ERR_REFUSED);
}

TEST(TsMux, FullRingLosesThePacketBuiltInTheScratch) {
    Muxer m;
    m.Push(0, FrameOf(4'000));
    // These are four packets of sync, time and tables and 15 of payload. The frame needs 22 of
    // payload, so it is still unfinished when the ring is full.
    for (int n = 0; n < 19; ++n) ASSERT_EQ(TsMuxWritePacket(m.mux), TS_OK);
    EXPECT_EQ(TsRingUsed(m.ring), 19 * kTsPacketSize);
    // The twentieth packet would take the byte that must stay free, so it is dropped. The call
    // still returns TS_OK and counts the packet in totalPackets; the loss shows in bytesWritten,
    // not in the result.
    EXPECT_EQ(TsMuxWritePacket(m.mux), TS_OK);
    EXPECT_EQ(m.ring.bytesWritten, 19 * kTsPacketSize);
    EXPECT_EQ(m.mux.totalPackets, 20u);
    Bytes out;
    TsRingDrain(m.ring, out);
    const ReadBack stream = ReadBackStream(out);
    EXPECT_EQ(stream.packets.size(), 19u);
    EXPECT_EQ(stream.packets[0][4], 0) << "the sync packet is still the first";
}

// Each case a stream of frames of these lengths; a ring whose size is no multiple of a packet makes
// some packets go through the scratch.
TEST(TsMux, FramesOfAnyLengthFillValidPacketsOnEitherStream) {
    const std::vector<size_t> lengths = {1, 2, 161, 162, 163, 175, 176, 177, 183, 184, 185, 346, 347, 4'095};
    for (const bool clockStream : {true, false}) {
        // The lengths add up to 6,357 bytes, all pushed before the first call, which is more than
        // the default queue holds. In the ring of 1,000 bytes the sixth packet begins at 940 and
        // crosses the end.
        Muxer m({clockStream ? TS_PROGRAM_FIRST : TS_PROGRAM_BOTH}, 1'000, 16'384);
        if (!clockStream) m.Push(1, FrameOf(20), At(0, kTsKeyFrame));  // the video frame goes first
        for (size_t i = 0; i < lengths.size(); ++i) {
            m.Push(0, FrameOf(lengths[i], static_cast<uint8_t>(i)), At(static_cast<int64_t>(i) * 3'000));
        }
        const std::vector<int> results = m.Run();
        EXPECT_EQ(std::ranges::count(results, TS_FIRST_FRAME_DONE), std::ssize(lengths));
        const ReadBack stream = ReadBackStream(m.out);
        EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
        std::vector<Bytes> audio;
        for (const ReadBackUnit& unit : stream.units) {
            if (unit.pid == 0x44) audio.push_back(unit.data);
        }
        ASSERT_EQ(audio.size(), lengths.size());
        for (size_t i = 0; i < lengths.size(); ++i) {
            EXPECT_EQ(audio[i], FrameOf(lengths[i], static_cast<uint8_t>(i))) << lengths[i];
        }
        // The clock stream's frames open with a PCR, the other's with no adaptation field or stuffing only.
        for (const Bytes& packet : stream.packets) {
            if (PidOf(packet) != 0x44 || !(packet[1] & 0x40) || !(packet[3] & 0x20)) continue;
            // An adaptation field of length 0 has no flags, and byte 5 is then payload. So the
            // length in byte 4 is tested before the PCR flag 0x10 is read.
            EXPECT_EQ(packet[4] > 0 && (packet[5] & 0x10) != 0, clockStream);
        }
    }
}

TEST(TsMux, ConfigurationFrameSetsTheAdtsFieldsOrStaysQueued) {
    const struct {
        int32_t rate;
        int32_t channels;
        size_t size;
        TsResult result;
        uint8_t index;
    } cases[] = {
        {96'000, 1, 8, TS_CONFIG_TAKEN, 0},   {44'100, 2, 8, TS_CONFIG_TAKEN, 4},
        {8'000, 1, 12, TS_CONFIG_TAKEN, 11},  {7'350, 7, 8, TS_CONFIG_TAKEN, 12},
        {44'000, 2, 8, TS_ERR_BAD_CONFIG, 0}, {48'000, 8, 8, TS_ERR_BAD_CONFIG, 0},
        {48'000, 2, 7, TS_ERR_BAD_CONFIG, 0},
    };
    // The index is the rate's place in the ADTS table: 96,000 is 0, 44,100 is 4 and 7,350 is 12.
    // 44,000 is not in it, and eight channels do not fit the three bits that the header has for
    // them.
    for (const auto& c : cases) {
        Muxer m;
        Bytes config;
        AppendLittleEndian(config, c.rate);
        AppendLittleEndian(config, c.channels);
        // Rate and channels take eight bytes, four each. Growing to 12 adds zeros that are
        // ignored, and cutting to 7 takes a byte from the channel count.
        config.resize(c.size);
        m.Push(0, config, At(0, kTsConfigFrame));
        EXPECT_EQ(TsMuxWritePacket(m.mux), c.result) << c.rate;
        EXPECT_EQ(TsFrameQueueFrontLength(m.queues[0][0]), c.result == TS_CONFIG_TAKEN ? size_t{0} : c.size);
        EXPECT_EQ(TsRingUsed(m.ring), 0u) << "no packet";
        if (c.result != TS_CONFIG_TAKEN) continue;
        EXPECT_EQ(m.mux.programs[0].aacRateIndex, c.index);
        EXPECT_EQ(m.mux.programs[0].aacChannels, c.channels);
    }
}

TEST(TsMux, AdtsHeaderGoesInFrontOfEveryAacFrame) {
    Muxer m;
    m.mux.programs[0].streams[0].insertHeaders = true;
    Bytes config;
    AppendLittleEndian<int32_t>(config, 44'100);
    AppendLittleEndian<int32_t>(config, 2);
    // The configuration is queued before the frames because their headers are filled from it.
    m.Push(0, config, At(0, kTsConfigFrame));
    for (int64_t n = 0; n < 3; ++n) m.Push(0, FrameOf(100, static_cast<uint8_t>(n)), At(n * 1'920));
    const std::vector<int> results = m.Run();
    EXPECT_EQ(results.front(), TS_CONFIG_TAKEN);
    EXPECT_EQ(std::ranges::count(results, TS_FIRST_FRAME_DONE), 3);
    const ReadBack stream = ReadBackStream(m.out);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    ASSERT_EQ(stream.units.size(), 3u);
    for (uint8_t n = 0; n < 3; ++n) {
        // The length 107 is 100 bytes of frame and seven of header. Its 13 bits, 00 00001101 011,
        // end up in the low bits of 0x80, in 0x0D and at the top of 0x7F. 0x50 holds the profile
        // and rate index 4, and the top bits of 0x80 are the two channels.
        Bytes expected = {0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC};  // LC, 44.1 kHz, stereo, 107 bytes
        Append(expected, FrameOf(100, n));
        EXPECT_EQ(stream.units[n].data, expected);
        EXPECT_EQ(stream.units[n].pts, uint64_t{n} * 1'920);
    }
}

TEST(TsMux, VideoStreamGetsDelimitersAndItsConfigurationBeforeKeyFrames) {
    Muxer m({TS_PROGRAM_SECOND});
    m.mux.programs[0].streams[1].insertHeaders = true;
    const Bytes parameterSets = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x00, 0x00, 0x01, 0x68, 0xCE};
    // The configuration makes no packet of its own. The muxer keeps it and puts it in front of
    // both key frames below.
    m.Push(1, parameterSets, At(0, kTsConfigFrame));
    m.Push(1, FrameOf(300, 1), At(9'000, kTsKeyFrame, 6'000));
    m.Push(1, FrameOf(50, 2), At(12'000));
    m.Push(1, FrameOf(60, 3), At(15'000, kTsKeyFrame));
    const std::vector<int> results = m.Run();
    EXPECT_EQ(results.front(), TS_CONFIG_TAKEN);
    EXPECT_EQ(std::ranges::count(results, TS_SECOND_FRAME_DONE), 3);

    const ReadBack stream = ReadBackStream(m.out);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    std::vector<uint16_t> pids;
    for (const Bytes& packet : stream.packets) pids.push_back(PidOf(packet));
    // The first key frame takes two packets: 31 bytes of headers leave 157 in the first, and 161
    // of its 318 bytes go into the second. The frame of 50 bytes takes one. The second key frame
    // brings the time packet and both tables again, although far fewer than 64 payload packets
    // have gone by.
    EXPECT_EQ(pids, (std::vector<uint16_t>{kTimeBasePid, kTimeBasePid, kPatPid, 0x42, 0x45, 0x45, 0x45,
                                           kTimeBasePid, kPatPid, 0x42, 0x45}));
    // An H.264 access unit delimiter, NAL type 9. It comes before the parameter sets, which in
    // turn come before the picture.
    const Bytes delimiter = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0};
    const Bytes units[] = {Join({delimiter, parameterSets, FrameOf(300, 1)}),
                           Join({delimiter, FrameOf(50, 2)}),
                           Join({delimiter, parameterSets, FrameOf(60, 3)})};
    ASSERT_EQ(stream.units.size(), std::size(units));
    for (size_t i = 0; i < std::size(units); ++i) EXPECT_EQ(stream.units[i].data, units[i]) << i;

    const std::vector<PmtStream> listed = ParsePmt(ByteSpan(stream.packets[3]).subspan(4));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].type, TS_STREAM_H264);
    EXPECT_EQ(listed[0].pid, 0x45);
    // Above the 13 bits of PID 0x45 are three reserved bits, which make the 0xE000. The video
    // stream carries the clock of this program.
    EXPECT_EQ(ReadBigEndian<uint16_t>(stream.packets[3], 13), 0xE045) << "the PCR PID";

    // The key frame's packet carries the PCR of its decoding time, and both times.
    const Bytes& first = stream.packets[4];
    // The PCR base has 33 bits: 32 in bytes 6 to 9 and the lowest at the top of byte 10. It
    // follows the DTS of 6,000 and not the PTS of 9,000.
    const uint64_t pcr = uint64_t{ReadBigEndian<uint32_t>(first, 6)} << 1 | first[10] >> 7;
    EXPECT_EQ(pcr, 6'000u);
    // Four bytes of header and eight of adaptation field, its length byte included, come before
    // the PES packet. 0xC0 announces both PTS and DTS, five bytes each.
    const ByteSpan pes = ByteSpan(first).subspan(12);
    EXPECT_EQ(Bytes(pes.begin() + 6, pes.begin() + 9), (Bytes{0x80, 0xC0, 10}));
    // The mask keeps the four-bit prefix and the marker bit: 3 for a PTS that a DTS follows, 1 for
    // the DTS itself.
    EXPECT_EQ(pes[9] & 0xF1, 0x31);
    EXPECT_EQ(pes[14] & 0xF1, 0x11);
}

TEST(TsMux, PesPacketLengthIsZeroForAVeryLongFrame) {
    Muxer m({TS_PROGRAM_SECOND}, 3'760, 70'000);
    // With the eight bytes of PES header behind the length field the value would be 66,008, beyond
    // the 65,535 that 16 bits hold. A length of 0 leaves the end open, which MPEG-TS allows for
    // video.
    m.Push(1, FrameOf(66'000), At(0, kTsKeyFrame));
    const std::vector<int> results = m.Run();
    EXPECT_EQ(std::ranges::count(results, TS_SECOND_FRAME_DONE), 1);
    const ReadBack stream = ReadBackStream(m.out);
    ASSERT_GT(stream.packets.size(), 4u);
    EXPECT_EQ(Bytes(stream.packets[4].begin() + 12, stream.packets[4].begin() + 18),
              (Bytes{0x00, 0x00, 0x01, 0xE0, 0x00, 0x00}));
    // The frame, 14 bytes of PES header and eight of adaptation field make 66,022 bytes, rounded
    // up to 359 packets of 184, after the four of sync, time and tables.
    EXPECT_EQ(stream.packets.size(), 4 + (size_t{66'000} + 14 + 8 + 183) / 184);
}

TEST(TsMux, ProgramOfBothStreamsOpensWithVideoAndKeepsAudioInStep) {
    Muxer m({TS_PROGRAM_BOTH});
    m.Push(0, FrameOf(10), At(0));
    EXPECT_EQ(TsMuxWritePacket(m.mux), TS_ERR_NO_FRAME) << "no audio before the first video frame";
    m.Push(1, FrameOf(10), At(0, kTsKeyFrame));
    // The audio frame refused a turn above was not lost: it follows as soon as the video frame has
    // opened the program.
    EXPECT_EQ(m.Run(), (std::vector<int>{TS_OK, TS_OK, TS_OK, TS_OK, TS_SECOND_FRAME_DONE,
                                         TS_FIRST_FRAME_DONE, TS_ERR_NO_FRAME}));
    const ReadBack stream = ReadBackStream(m.out);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    const std::vector<PmtStream> listed = ParsePmt(ByteSpan(stream.packets[3]).subspan(4));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].pid, 0x44);
    EXPECT_EQ(listed[1].pid, 0x45);
    // Nine bytes of fixed fields and four of CRC leave 22 for the entries of the two streams.
    EXPECT_EQ(stream.packets[3][7], 35) << "section_length";

    // Which stream the next frame comes from, once video has begun.
    const struct {
        std::optional<TsFrameInfo> audio, video;
        TsResult result;
    } cases[] = {
        {At(0), At(3'001), TS_FIRST_FRAME_DONE},     {At(0), At(3'000), TS_SECOND_FRAME_DONE},
        {At(5'000), At(0), TS_SECOND_FRAME_DONE},    {At(0), std::nullopt, TS_FIRST_FRAME_DONE},
        {std::nullopt, At(0), TS_SECOND_FRAME_DONE}, {At(9'000, kTsConfigFrame), At(0), TS_ERR_BAD_CONFIG},
    };
    // When both streams have a frame, audio goes first only if it is more than 3,000 ticks
    // earlier, a thirtieth of a second; at exactly 3,000 video goes. A configuration does not wait
    // for its time: the one at 9,000 is tried before the video frame at 0, and its pattern bytes
    // are no valid rate.
    for (const auto& c : cases) {
        Muxer both({TS_PROGRAM_BOTH});
        both.Push(1, FrameOf(10), At(0, kTsKeyFrame));
        // Gets the opening packets and the first video frame out of the way, so that one more call
        // is enough to finish a 10-byte frame.
        both.Run();
        if (c.audio) both.Push(0, FrameOf(10), *c.audio);
        if (c.video) both.Push(1, FrameOf(10), *c.video);
        EXPECT_EQ(TsMuxWritePacket(both.mux), c.result) << &c - cases;
    }
}

TEST(TsMux, ChoosesTheProgramWhoseFrameComesFirst) {
    Muxer m({TS_PROGRAM_FIRST, TS_PROGRAM_FIRST});
    m.Push(0, FrameOf(10), At(9'000), 0);
    m.Push(0, FrameOf(10), At(3'000), 1);
    m.Run();
    const ReadBack stream = ReadBackStream(m.out);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    std::vector<uint16_t> pids;
    for (const Bytes& packet : stream.packets) pids.push_back(PidOf(packet));
    // The second program has the earlier frame, 3,000 against 9,000, and goes first, on PIDs four
    // above those of the first program. The change to the other program brings a time packet, the
    // PAT and that program's PMT before its frame.
    EXPECT_EQ(pids, (std::vector<uint16_t>{kTimeBasePid, kTimeBasePid, kPatPid, 0x46, 0x48, kTimeBasePid,
                                           kPatPid, 0x42, 0x44}));
    const std::vector<PatProgram> programs = ParsePat(ByteSpan(stream.packets[2]).subspan(4));
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1].number, 2);
    EXPECT_EQ(programs[1].pmtPid, 0x46);
    EXPECT_EQ(TsMuxSetupPrograms({}, m.mux), TS_ERR_REFUSED);
}

// A sync packet that carries two values more, a count packet after 1,024 payload packets, and a
// sync packet every 2 s of the frames' clock.
TEST(TsMux, PrivatePacketsThatACallerMaySwitchOn) {
    Muxer m;
    m.mux.extendedSync = {{0x1234, 0xABCD}};
    m.mux.countPackets = true;
    m.mux.resyncSeconds = 2;
    m.mux.baseTime = 1'000;
    for (int64_t n = 0; n < 1'100; ++n) {
        m.Push(0, FrameOf(10), At(n * 900));  // 10 ms each
        // Writing each frame out before the next push keeps the queue from filling. A frame of 10
        // bytes makes one payload packet, so 1,100 frames are 11 s: room for sync packets at 0 to
        // 10 s, two seconds apart, and for one count packet.
        m.Run();
    }
    const ReadBack stream = ReadBackStream(m.out);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    Bytes sync = {kTsSyncByte, 0x1F, 0xFF, 0x10, 0x00, 0x00, 0x01, 0x00, 0xC0, 0x12, 0x34, 0xAB, 0xCD};
    sync.resize(kTsPacketSize, 0xFF);
    EXPECT_EQ(stream.packets[0], sync);

    Bytes count = {kTsSyncByte, 0x1F, 0xFF, 0, 0x02, 0x04, 0x00, 0x00};
    count.resize(kTsPacketSize, 0xFF);
    std::vector<int64_t> syncedFrames;  // the time of the frame after each sync packet
    std::vector<size_t> countedAfter;   // the payload packets before each count packet
    size_t payloadPackets = 0;
    bool syncWaits = false;  // for the frame that follows
    std::optional<int64_t> timeValue;
    for (const Bytes& packet : stream.packets) {
        if (PidOf(packet) == kTimeBasePid) {
            if (packet[4] == 2) {
                // The continuity counter depends on the packet before, so byte 3 is copied rather
                // than checked; the rest has to match.
                count[3] = packet[3];
                EXPECT_EQ(packet, count);
                countedAfter.push_back(payloadPackets);
            } else if (packet[4] == 1) {
                // The seconds start at byte 7, behind four bytes of header, the type and a count
                // of two bytes.
                timeValue = ReadBigEndian<int64_t>(packet, 7);
            } else {
                syncWaits = true;
            }
            continue;
        }
        if (PidOf(packet) != 0x44) continue;
        ++payloadPackets;
        const auto pes =
            ParsePesHeader(ParseTsPacket(std::span<const uint8_t, kTsPacketSize>(packet))->payload);
        ASSERT_TRUE(pes && pes->pts);
        const auto pts = static_cast<int64_t>(*pes->pts);
        if (syncWaits) syncedFrames.push_back(pts);
        if (timeValue) {
            // The time packet is written for the frame behind it: with the base of 1,000 a PTS of
            // 180,000 gives 1,002.
            EXPECT_EQ(*timeValue, 1'000 + pts / 90'000) << pts;
        }
        // The first frame after the private packets uses both up, so the frames that follow
        // without such a packet are not compared.
        syncWaits = false;
        timeValue.reset();
    }
    EXPECT_EQ(syncedFrames, (std::vector<int64_t>{0, 180'000, 360'000, 540'000, 720'000, 900'000}));
    EXPECT_EQ(countedAfter, (std::vector<size_t>{1'024}));
}

// Whatever the frames, their times and the switches, every packet is whole and nothing is written
// outside a buffer (which the sanitizers watch).
TEST(TsMux, AnyMixOfFramesTimesAndSwitchesGivesWholePackets) {
    std::mt19937 random(7);
    // Both ends are included, so pick(0, 3) has four outcomes, and the fixed seed makes a failing
    // round repeatable.
    const auto pick = [&](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    const int64_t extremes[] = {std::numeric_limits<int64_t>::min(), -1, 0, kWrap - 1, kWrap,
                                std::numeric_limits<int64_t>::max()};
    for (int round = 0; round < 40; ++round) {
        // The smallest ring drawn is 189 bytes, room for one packet and the free byte; 188 would
        // be refused by TsRingInit.
        Muxer m({static_cast<TsProgramStreams>(pick(1, 3)), static_cast<TsProgramStreams>(pick(1, 3))},
                static_cast<size_t>(pick(189, 2'000)));
        for (TsProgram& program : m.mux.programs) {
            for (TsStream& stream : program.streams) stream.insertHeaders = pick(0, 1) != 0;
            program.streams[1].type = pick(0, 1) ? TS_STREAM_H264 : TS_STREAM_H265;
        }
        m.mux.countPackets = pick(0, 1) != 0;
        m.mux.resyncSeconds = pick(0, 2);
        for (int n = 0; n < 60; ++n) {
            Bytes frame = FrameOf(static_cast<size_t>(pick(1, 1'500)), static_cast<uint8_t>(n));
            const uint32_t flags = static_cast<uint32_t>(pick(0, 15)) << 28;
            if ((flags >> kTsFrameKindShift) == 1 && pick(0, 1)) frame.resize(8, 0);  // a rate and a count
            // Three times in four the time advances by 3,000 a frame with up to 5,000 ticks of
            // disorder either way; otherwise it is one of the extremes.
            const int64_t pts = pick(0, 3) ? n * 3'000 + pick(-5'000, 5'000) : extremes[pick(0, 5)];
            // A PTS below 9,000 gets no DTS, since subtracting from the smallest int64_t would
            // overflow in the test itself.
            const int64_t dts = pick(0, 1) || pts < 9'000 ? kTsNoTime : pts - pick(0, 9'000);
            const size_t program = static_cast<size_t>(pick(0, 1));
            const size_t stream = static_cast<size_t>(pick(0, 1));
            // Pushes may be refused here when a queue is full. Setting the info after a refusal
            // would change that of the frame queued before.
            if (TsFrameQueuePush(m.queues[program][stream], frame) == TS_OK) {
                TsFrameQueueSetInfo(m.queues[program][stream], At(pts, flags, dts));
            }
            for (int call = pick(0, 40); call > 0; --call) {
                TsMuxWritePacket(m.mux);
                // Draining after about one call in four lets small rings fill up, so that dropped
                // packets are part of the mix.
                if (pick(0, 3) == 0) TsRingDrain(m.ring, m.out);
            }
        }
        TsRingDrain(m.ring, m.out);
        // A packet that found no room must be missing whole; a part of one would break the
        // multiple of 188.
        ASSERT_EQ(m.out.size() % kTsPacketSize, 0u);
        for (size_t at = 0; at < m.out.size(); at += kTsPacketSize) {
            ASSERT_TRUE(ParseTsPacket(ByteSpan(m.out).subspan(at).first<kTsPacketSize>())) << round;
        }
    }
}

TEST(TsMux, KeptFramesStayForTheCallerToPop) {
    Muxer m;
    m.mux.keepFrames = true;
    m.Push(0, FrameOf(10));
    // Sync, time, PAT and PMT take four calls, and the fifth writes the frame.
    for (int n = 0; n < 4; ++n) ASSERT_EQ(TsMuxWritePacket(m.mux), TS_OK);
    EXPECT_EQ(TsMuxWritePacket(m.mux), TS_FIRST_FRAME_DONE);
    EXPECT_EQ(TsFrameQueueFrontLength(m.queues[0][0]), 10u);
    // With keepFrames the muxer does not pop, so further calls send this frame again until the
    // caller removes it.
    EXPECT_EQ(TsMuxWritePacket(m.mux), TS_FIRST_FRAME_DONE) << "the same frame again";
    ASSERT_EQ(TsFrameQueuePop(m.queues[0][0]), TS_OK);
    EXPECT_EQ(TsMuxWritePacket(m.mux), TS_ERR_NO_FRAME);
}

}  // namespace
