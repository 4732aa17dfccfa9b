/*
 * Checks the talk muxer against packets written out by hand, and against what a separate reader
 * makes of longer streams. A test opens a context, hands it G.711 frames and looks at the TS
 * packets that come out. The first test drives the queue, the muxer and the ring one step at a
 * time; the later ones use TalkMuxFrame, which takes a frame and appends its packets to a buffer
 * in one call. The head builders give the expected start of a packet, and PacketOf pads it to full
 * length.
 */
#include "stream/talk/talk_mux.h"

#include <gtest/gtest.h>

#include <ctime>

#include "stream/ts/ts_read_back.h"

namespace {

constexpr int64_t kOpenSecond = 0x6553F100;  // 2023-11-14 22:13:20 UTC
constexpr size_t kTalkFrame = 512;

// The step 7 is odd, so the pattern repeats only after 256 bytes, and a part that is lost, doubled
// or shifted by less than that shows up in a comparison. The seed tells frames of equal length
// apart.
Bytes FrameOf(size_t length, uint8_t seed = 0) {
    Bytes frame(length);
    for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(seed + i * 7);
    return frame;
}

// The packet that begins with these bytes and ends with the tail, stuffed between them.
Bytes PacketOf(const Bytes& head, ByteSpan tail = {}) {
    Bytes packet = head;
    // The resize can also cut: a head longer than 188 minus the tail would lose its end without
    // notice.
    packet.resize(kTsPacketSize - tail.size(), 0xFF);
    Append(packet, tail);
    return packet;
}

// The private packets repeat the continuity counter of the packet before them.
Bytes TimeHead(uint16_t packetsSinceLastTime, uint8_t continuity) {
    Bytes head = {kTsSyncByte, 0x1F, 0xFF, static_cast<uint8_t>(0x10 | continuity), 0x01};
    AppendBigEndian(head, packetsSinceLastTime);
    AppendBigEndian(head, kOpenSecond);
    head.push_back(0);
    return head;
}

Bytes WithCrc(Bytes section) {
    // The CRC starts at the table id, behind four bytes of TS header and the pointer field.
    AppendBigEndian(section, Crc32Mpeg2(ByteSpan(section).subspan(5)));
    return section;
}

// The section length 0x18 counts the 20 bytes that follow it here and the CRC's four. A longer
// descriptor changes three lengths: 0x18, the 0x06 of the stream's descriptors and the 0x04 of the
// descriptor itself. PID 0x44 stands twice, for the PCR and for the stream.
Bytes PmtHead(uint8_t streamType, uint8_t continuity) {
    return WithCrc({kTsSyncByte, 0x40,       0x42, static_cast<uint8_t>(0x10 | continuity),
                    0x00,        0x02,       0xB0, 0x18,
                    0x00,        0x01,       0xFD, 0x00,
                    0x00,        0xE0,       0x44, 0xF0,
                    0x00,        streamType, 0xE0, 0x44,
                    0xF0,        0x06,       0x0A, 0x04,
                    0x00,        0x00,       0x00, 0x00});
}

// 0x0D is the nine bytes behind the length plus the CRC's four. Program 1 has its PMT on PID 0x42,
// the one that PmtHead writes.
Bytes PatHead(uint8_t continuity) {
    return WithCrc({kTsSyncByte, 0x40, 0x00, static_cast<uint8_t>(0x10 | continuity), 0x00, 0x00, 0xB0, 0x0D,
                    0xD4, 0x9F, 0xDF, 0x00, 0x00, 0x00, 0x01, 0xE0, 0x42});
}

TEST(TalkMux, FirstFrameOfAFreshMuxerComesAfterTheSyncTimeAndTables) {
    TalkMuxContext talk;
    ASSERT_EQ(TalkMuxOpen(&talk, kTalkCodecG711A, kOpenSecond), 0);
    const Bytes frame = FrameOf(kTalkFrame);
    ASSERT_EQ(TsFrameQueuePush(talk.frames, frame), TS_OK);
    ASSERT_EQ(TsFrameQueueSetInfo(talk.frames, {}), TS_OK);
    std::vector<int> results;
    // A call writes one packet: sync, time, PAT, PMT and three of payload. The call that finishes
    // the frame returns 1.
    for (int call = 0; call < 7; ++call) results.push_back(TsMuxWritePacket(talk.mux));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(TsRingUsed(talk.ring), 1'316u);
    EXPECT_EQ(TsMuxWritePacket(talk.mux), TS_ERR_NO_FRAME);

    Bytes bytes;
    ASSERT_EQ(TsRingDrain(talk.ring, bytes), 1'316u);
    const ReadBack stream = ReadBackStream(bytes);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    ASSERT_EQ(stream.packets.size(), 7u);
    const ByteSpan data = frame;
    // The PCR of time 0, then the PES header: 520 bytes follow its length, and the PTS is 0.
    Bytes firstHead = {kTsSyncByte, 0x40, 0x44, 0x30, 0x07, 0x10, 0x00, 0x00, 0x00, 0x00, 0x7E, 0x00};
    // 0x0208 is 520: three bytes of flags and header length, five of PTS and 512 of frame. These
    // 14 bytes and the 12 above leave 188 - 26 = 162 for the frame.
    Append(firstHead,
           Bytes{0x00, 0x00, 0x01, 0xC0, 0x02, 0x08, 0x80, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01});
    // The frame is split 162 + 184 + 166. The last part is 18 bytes short of 184, which an
    // adaptation field fills: the length byte 0x11, a flags byte and 16 bytes of 0xFF. The time
    // packet's count of 2 takes in the sync packet and itself.
    const Bytes expected[] = {
        PacketOf({kTsSyncByte, 0x1F, 0xFF, 0x10, 0x00, 0x00, 0x01, 0x00}),
        PacketOf(TimeHead(2, 0)),
        PacketOf(PatHead(0)),
        PacketOf(PmtHead(TS_STREAM_G711A_8K, 0)),
        PacketOf(firstHead, data.first(162)),
        PacketOf({kTsSyncByte, 0x00, 0x44, 0x11}, data.subspan(162, 184)),
        PacketOf({kTsSyncByte, 0x00, 0x44, 0x32, 0x11, 0x00}, data.subspan(346)),
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(stream.packets[i], expected[i]) << "packet " << i;
    }
    // The sections' CRCs check to zero.
    EXPECT_EQ(Crc32Mpeg2(ByteSpan(stream.packets[2]).subspan(5, 16)), 0u);
    // The span has to include the CRC: three bytes up to the length and the 24 that it counts.
    EXPECT_EQ(Crc32Mpeg2(ByteSpan(stream.packets[3]).subspan(5, 27)), 0u);
}

TEST(TalkMux, TimeAndTablesReturnAfterEverySixtyFourPayloadPackets) {
    TalkMuxContext talk;
    ASSERT_EQ(TalkMuxOpen(&talk, kTalkCodecG711U, kOpenSecond), 0);
    Bytes all;
    std::vector<int> sizes;
    for (uint8_t n = 0; n < 22; ++n) sizes.push_back(TalkMuxFrame(talk, FrameOf(kTalkFrame, n), all));
    // The first frame brings four packets of sync, time and tables before its three; the last has
    // three such packets after its first.
    EXPECT_EQ(sizes.front(), 7 * 188);
    EXPECT_EQ(std::count(sizes.begin() + 1, sizes.end() - 1, 3 * 188), 20);
    EXPECT_EQ(sizes.back(), 6 * 188);

    const ReadBack stream = ReadBackStream(all);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    ASSERT_EQ(stream.units.size(), 22u);
    for (uint8_t n = 0; n < 22; ++n) EXPECT_EQ(stream.units[n].data, FrameOf(kTalkFrame, n)) << int{n};
    // The 22nd frame's first packet is the 64th payload packet: the time packet, counting the 67
    // packets since the last, and the tables follow it before the frame goes on. The first packet's
    // continuity counter is 63.
    const size_t last = stream.packets.size() - 6;
    EXPECT_EQ(ReadBigEndian<uint16_t>(stream.packets[last], 1) & 0x1FFF, 0x44);
    // The counter is 15, that of the payload packet just before. PAT and PMT count on their own
    // PIDs, so their second round carries 1.
    EXPECT_EQ(stream.packets[last + 1], PacketOf(TimeHead(67, 63 % 16)));
    EXPECT_EQ(stream.packets[last + 2], PacketOf(PatHead(1)));
    EXPECT_EQ(stream.packets[last + 3], PacketOf(PmtHead(TS_STREAM_G711U_16K, 1)));
}

TEST(TalkMux, SyncPacketEveryThousandTwentyFourPacketsLetsThePacketDueFollow) {
    TalkMuxContext talk;
    ASSERT_EQ(TalkMuxOpen(&talk, kTalkCodecG711A, kOpenSecond), 0);
    Bytes all;
    // Far enough for sync packets to fall where a PMT and where a PAT was due.
    constexpr size_t kPackets = 42'000;
    all.reserve((kPackets + 7) * kTsPacketSize);
    for (uint8_t n = 0; all.size() < kPackets * kTsPacketSize; ++n) {
        TalkMuxFrame(talk, FrameOf(kTalkFrame, n), all);
    }
    const ReadBack stream = ReadBackStream(all);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    const auto pidOf = [&](size_t i) { return ReadBigEndian<uint16_t>(stream.packets[i], 1) & 0x1FFF; };
    // Gives -1 on other PIDs, so that a payload byte of 0 or 1 is not taken for a packet type.
    const auto privateType = [&](size_t i) { return pidOf(i) == kTimeBasePid ? stream.packets[i][4] : -1; };
    for (size_t i = 0; i < stream.packets.size(); ++i) EXPECT_EQ(privateType(i) == 0, i % 1'024 == 0) << i;
    // Every time packet is followed by the PAT and the PMT, whatever sync packet comes between.
    size_t times = 0;
    for (size_t i = 0; i < stream.packets.size(); ++i) {
        if (privateType(i) != 1) continue;
        ++times;
        std::vector<uint16_t> next;
        for (size_t j = i + 1; next.size() < 2 && j < stream.packets.size(); ++j) {
            if (privateType(j) != 0) next.push_back(pidOf(j));
        }
        EXPECT_EQ(next, (std::vector<uint16_t>{kPatPid, 0x42})) << "after packet " << i;
    }
    // 64 payload packets, a time packet and two tables make a round of 67, so 42,000 packets hold
    // about 626 rounds.
    EXPECT_GT(times, 600u);
}

TEST(TalkMux, FramesOfAnyLengthArriveWholeOrAreRefused) {
    TalkMuxContext talk;
    ASSERT_EQ(TalkMuxOpen(&talk, kTalkCodecG711A, kOpenSecond), 0);
    Bytes all;
    // The first packet has room for 162 bytes and later ones for 184. Lengths around 162, 346 =
    // 162 + 184 and 2,739 = 162 + 14 * 184 + 1 therefore try packets that are one byte short, just
    // full or followed by a single byte.
    const size_t lengths[] = {1, 100, 161, 162, 163, 176, 177, 183, 184, 185, 346, 347, 2'739, 4'095};
    for (const size_t length : lengths) {
        EXPECT_GT(TalkMuxFrame(talk, FrameOf(length, static_cast<uint8_t>(length)), all), 0) << length;
    }
    for (const size_t refused : {0, 4'096, 5'000}) EXPECT_EQ(TalkMuxFrame(talk, FrameOf(refused), all), 0);
    const ReadBack stream = ReadBackStream(all);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems.front();
    ASSERT_EQ(stream.units.size(), std::size(lengths));
    for (size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(stream.units[i].data, FrameOf(lengths[i], static_cast<uint8_t>(lengths[i]))) << lengths[i];
        EXPECT_EQ(stream.units[i].pts, 0u);
    }
}

TEST(TalkMux, OpensForTheTwoG711CodecsAndReopensWithTheLastOne) {
    const struct {
        int codec;
        int result;
        uint8_t type;
    } cases[] = {
        {kTalkCodecG711A, 0, TS_STREAM_G711A_8K},
        {kTalkCodecG711U, 0, TS_STREAM_G711U_16K},
        {2, -1, 0},
        {0, -1, 0},
    };
    for (const auto& c : cases) {
        TalkMuxContext talk;
        ASSERT_EQ(TalkMuxOpen(&talk, c.codec, kOpenSecond), c.result) << c.codec;
        Bytes packets;
        const int produced = TalkMuxFrame(talk, FrameOf(kTalkFrame), packets);
        EXPECT_EQ(talk.open, c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(produced, 0) << c.codec;
            continue;
        }
        // Packet 3 is the PMT, after sync, time and PAT. The pointer field stays in front of the
        // section for ParsePmt.
        const Bytes pmt = ReadBackStream(packets).packets.at(3);
        const auto streams = ParsePmt(ByteSpan(pmt).subspan(4));
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].type, c.type);
    }

    // A session that restarts reopens with the codec of the talk object, and starts over.
    TalkMuxContext talk;
    // Without a third argument the base time comes from the system clock, so the clock is read
    // before and after to bound it.
    const int64_t before = std::time(nullptr);
    ASSERT_EQ(TalkMuxOpen(&talk, kTalkCodecG711A), 0);
    EXPECT_GE(talk.mux.baseTime, before);
    EXPECT_LE(talk.mux.baseTime, std::time(nullptr));
    Bytes first;
    TalkMuxFrame(talk, FrameOf(kTalkFrame), first);
    TalkMuxClose(&talk);
    EXPECT_FALSE(talk.open);
    Bytes none;
    EXPECT_EQ(TalkMuxFrame(talk, FrameOf(kTalkFrame), none), 0);
    // Reopening takes no codec, so it must come from the closed context. Seven packets and a PMT
    // counter of 0 show that the stream starts over.
    ASSERT_EQ(TalkMuxReopen(&talk), 0);
    Bytes again;
    TalkMuxFrame(talk, FrameOf(kTalkFrame), again);
    ASSERT_EQ(again.size(), 7 * kTsPacketSize);
    EXPECT_EQ(ReadBackStream(again).packets[3], PacketOf(PmtHead(TS_STREAM_G711A_8K, 0)));
}

}  // namespace
