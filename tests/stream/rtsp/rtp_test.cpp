/*
 * Tests the steps between the socket and the frames: parsing RTP and RTCP datagrams, putting
 * packets back in order, reporting reception to the camera and turning time stamps into
 * presentation times. Time is passed in as values counted from kSessionStart, so waits of seconds
 * or hours take no real time and the results are exact.
 */
#include <gtest/gtest.h>

#include "stream/rtsp/reorder_buffer.h"
#include "stream/rtsp/rtp_fixtures.h"
#include "stream/rtsp/stream_clock.h"

using namespace std::chrono_literals;

namespace {

TEST(RtpPacket, SkipsContributorsExtensionAndPadding) {
    // After the 12-byte header come one contributor, an extension of one word behind its own four
    // bytes, the payload byte 42 and three bytes of padding, the last of which gives their number.
    Bytes datagram = RtpDatagram(0x80 | 96, 7, 9, {1, 1, 1, 1, 0xBE, 0xDE, 0, 1, 2, 2, 2, 2, 42, 0, 0, 3});
    // 0xB1 is version 2 with the padding and extension bits set and a contributor count of 1.
    datagram[0] = 0xB1;
    const auto packet = ParseRtpPacket(datagram, {});
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->payload, Bytes{42});
    EXPECT_EQ(packet->payloadType, 96);
    EXPECT_TRUE(packet->marker);

    // Header, contributor and extension take 12 + 4 + 8 = 24 bytes, so up to that size no payload
    // byte is there.
    for (size_t size = 0; size <= 24; ++size)
        EXPECT_FALSE(ParseRtpPacket(ByteSpan(datagram).first(size), {}));
    // Only four bytes follow the extension, so a padding of five would reach back into it.
    datagram.back() = 5;
    EXPECT_FALSE(ParseRtpPacket(datagram, {}));
}

// Feeds a ReorderBuffer by sequence number and writes what leaves it as text. Buffer and clock
// live on between the calls of one test, so each expectation depends on the earlier ones.
class Reordering : public testing::Test {
protected:
    // The packets that leave; a star stands for a loss.
    std::string Arrive(std::initializer_list<int> sequences, Duration wait = {}, uint32_t ssrc = 1) {
        for (const int sequence : sequences) {
            m_buffer.Push({.sequence = static_cast<uint16_t>(sequence), .ssrc = ssrc, .arrival = m_now});
        }
        // The wait passes after the packets have arrived and before the buffer is asked, so it
        // counts as waiting time for them.
        m_now += wait;
        std::string order;
        while (const auto packet = m_buffer.Pop(m_now)) {
            order += (packet->lostBefore ? "*" : "") + std::to_string(packet->sequence) + " ";
        }
        return order;
    }

    ReorderBuffer m_buffer;
    Instant m_now = kSessionStart;
};

TEST_F(Reordering, SortsAcrossTheWrapAndGivesUpOnAGap) {
    EXPECT_EQ(Arrive({65534}), "");
    // The first packet is held for kStartWait, which lets 65533 still go out before it.
    EXPECT_EQ(Arrive({65533}, ReorderBuffer::kStartWait), "65533 65534 ");
    EXPECT_EQ(Arrive({1, 0, 1}), "");
    // 65535 closes the gap and frees 0 and 1, with the repeated 1 appearing once. 65534 has
    // already left and is dropped.
    EXPECT_EQ(Arrive({65535, 65534}), "65535 0 1 ");
    EXPECT_EQ(Arrive({3, 4}, ReorderBuffer::kGapWait - 1ms), "");
    EXPECT_EQ(Arrive({}, 1ms), "*3 4 ");
    // The buffer gave up on 2, so it comes too late, and 5 continues without a loss mark.
    EXPECT_EQ(Arrive({2, 5}), "5 ");
}

TEST_F(Reordering, IgnoresAStrayButFollowsARestart) {
    EXPECT_EQ(Arrive({10, 30000, 11}, 1s), "10 11 ");
    // A single packet from another source, like the single 30000 above, changes nothing. Two in
    // sequence make the buffer follow, below, and the jump is marked as a loss.
    EXPECT_EQ(Arrive({12}, 1s, 2), "");
    EXPECT_EQ(Arrive({50000, 50001}, 1s), "*50000 50001 ");
    EXPECT_EQ(Arrive({7, 8}, 1s, 2), "*7 8 ");
}

TEST(Rtcp, ReadsACompoundDatagram) {
    // The seconds count from 1900, and 0x83AA7E80 of them is the start of 1970. The value here is
    // one more, and the fraction 0x80000000 is half a second, which gives 1500 ms.
    Bytes datagram = {0x80, 200, 0, 6, 0, 0, 0, 1, 0x83, 0xAA, 0x7E, 0x81, 0x80, 0, 0, 0, 0, 0, 0, 9};
    // The length field of 6 means seven words, 28 bytes; the counters at the end stay zero.
    datagram.resize(28);
    Append(datagram, ByeDatagram());
    const RtcpNews news = ParseRtcp(datagram);
    ASSERT_TRUE(news.report);
    EXPECT_EQ(news.report->CameraTime(), Instant(1500ms));
    EXPECT_EQ(news.report->timestamp, 9u);
    EXPECT_TRUE(news.bye);
    EXPECT_FALSE(ParseRtcp(ByteSpan(datagram).first(27)).report);
}

TEST(Rtcp, ReportsLossWrapsAndDelay) {
    // Worked through by hand: 65534 to 1 makes four expected packets with one lost, a fraction of
    // 256 / 4 = 0x40. The highest sequence is 0x10001 after one wrap. The last packet comes 480
    // ticks after the second but is stamped 320 later, so the jitter is 160 / 16 = 10.
    ReceiverReporter reporter(0x11, 8000);
    reporter.OnPacket({.sequence = 65534, .timestamp = 0, .ssrc = 5, .arrival = kSessionStart});
    reporter.OnPacket({.sequence = 65535, .timestamp = 160, .ssrc = 5, .arrival = kSessionStart + 20ms});
    reporter.OnPacket(
        {.sequence = 1, .timestamp = 480, .ssrc = 5, .arrival = kSessionStart + 80ms, .lostBefore = 1});
    reporter.OnSenderReport({5, 0x1111'2222'3333'4444, 0}, kSessionStart);

    Bytes expected;
    // 0x22223333 is the middle half of the sender's 64-bit time, and 0x8000 is the 500 ms since
    // then in units of 1/65536 s. The second part names the reporter by its own number as text,
    // 00000011.
    for (const uint32_t word : {0x81C9'0007u, 0x11u, 5u, 0x4000'0001u, 0x1'0001u, 10u, 0x2222'3333u, 0x8000u,
                                0x81CA'0004u, 0x11u, 0x0108'3030u, 0x3030'3030u, 0x3131'0000u}) {
        AppendBigEndian(expected, word);
    }
    EXPECT_EQ(reporter.TakeReport(kSessionStart + 500ms), expected);
}

// Adds the seconds from 1900 to 1970 and puts the sum in the upper half, leaving the fraction
// zero.
SenderReport ReportOf(uint64_t unixSeconds, uint32_t timestamp) {
    return {kCameraSsrc, (unixSeconds + 2'208'988'800) << 32, timestamp};
}

TEST(StreamClock, RunsOnThroughWrapsLongStepsReportsAndRestarts) {
    SessionTimeline timeline;
    StreamClock clock(timeline, 90'000, true);
    // So close to the end of the range that the first step of 40 ms, 3600 ticks, already wraps.
    uint32_t timestamp = UINT32_MAX - 1000;
    const auto stamp = [&](Duration step, Duration arrival) {
        // The cast wraps a negative step modulo 2^32, so adding it moves the time stamp back.
        timestamp += static_cast<uint32_t>(step / 1ms * 90);
        const FrameTimes times = clock.Stamp(timestamp, kSessionStart + arrival);
        return std::pair(times.ptsMs - kFirstPtsMs, times.seconds);
    };
    using Times = std::pair<int64_t, int64_t>;
    EXPECT_EQ(stamp(0s, 0s), Times(0, 1'700'000'000));
    EXPECT_EQ(stamp(40ms, 70ms), Times(40, 1'700'000'000));
    EXPECT_EQ(stamp(2500ms, 2540ms), Times(2540, 1'700'000'002));
    clock.OnSenderReport(ReportOf(1'000'000, timestamp));
    // The sender report moves the wall-clock seconds to the camera's time, but the presentation
    // time runs on without a jump.
    EXPECT_EQ(stamp(1s, 3540ms), Times(3540, 1'000'001));
    // A jump of an hour in either direction that the arrival does not share advances the time by
    // the 40 ms between arrivals, and the seconds stay.
    EXPECT_EQ(stamp(-1h, 3580ms), Times(3580, 1'000'001));
    EXPECT_EQ(stamp(1h, 3620ms), Times(3620, 1'000'001));
    // Longer than the time stamp's whole range.
    for (int hour = 1; hour < 30; ++hour) EXPECT_EQ(stamp(1h, hour * 1h).first, 3620 + hour * 3'600'000);
}

TEST(StreamClock, EasesTheSoundIntoPlace) {
    SessionTimeline timeline;
    StreamClock video(timeline, 90'000, true);
    StreamClock audio(timeline, 8000, false);
    // Both begin at the same moment of the camera's clock, but the sound arrives 300 ms later.
    video.OnSenderReport(ReportOf(5000, 777));
    // Both reports name second 5000, so time stamp 0 of the sound and 777 of the picture mean the
    // same moment.
    audio.OnSenderReport(ReportOf(5000, 0));
    video.Stamp(777, kSessionStart);
    int64_t last = audio.Stamp(0, kSessionStart + 300ms).ptsMs;
    EXPECT_EQ(last, kFirstPtsMs + 300);

    for (int i = 1; i <= 1000; ++i) {
        const int64_t pts = audio.Stamp(i * 320, kSessionStart + 300ms + i * 40ms).ptsMs;
        // Each step is 320 ticks at 8,000 Hz, or 40 ms, and may be off by 1 ms at most. The 300 ms
        // of delay must therefore be removed little by little; a thousand steps leave room enough.
        ASSERT_NEAR(pts - last, 40, 1);
        last = pts;
    }
    // 40 s after the start the sound must lie within 20 ms of its place beside the picture, with
    // the initial 300 ms gone.
    EXPECT_NEAR(last, kFirstPtsMs + 40'000, 20);
}

}  // namespace
