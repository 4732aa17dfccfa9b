/*
 * Sends RTP payloads through a DummySink and compares the frames that come out with the expected
 * bytes. Receive() drives all of it: it builds a sink for one media description, hands over the
 * packets in order and collects what arrived in ReceivedFrames. The video tests cover how units
 * are joined into pictures, what a loss or a broken payload costs and how large a picture may be.
 * The audio test covers the WAVE header put before raw samples.
 */
#include "stream/rtsp/dummy_sink.h"

#include <gtest/gtest.h>

#include "core/audio_headers.h"
#include "core/nal.h"
#include "stream/rtsp/rtp_fixtures.h"

namespace {

using Frames = std::vector<Bytes>;

constexpr bool kMarker = true;
// The first byte gives the unit's type, and the second only tells the units apart in a failure
// message.
const Bytes kSps = {0x67, 1}, kPps = {0x68, 2}, kSei = {0x06, 3}, kIdr = {0x65, 4}, kSlice = {0x41, 5};

// Builds the expected form of a picture: each unit in order behind its own start code.
Bytes Joined(std::initializer_list<Bytes> units) {
    Bytes frame;
    for (const Bytes& unit : units) {
        Append(frame, kStartCode);
        Append(frame, unit);
    }
    return frame;
}

// By default a packet has no marker, no loss before it and time stamp 0, so consecutive packets
// belong to one picture until a marker or another time stamp ends it.
struct Packet {
    Bytes payload;
    bool marker = false;
    uint32_t timestamp = 0;
    uint32_t lostBefore = 0;
};

Frames Receive(const MediaDescription& media, const std::vector<Packet>& packets) {
    SessionTimeline timeline;
    ReceivedFrames received;
    // The sink works with the timeline and the receiver given here, so both are declared before it
    // and outlive it.
    DummySink sink(media, timeline, received);
    for (const Packet& packet : packets) {
        sink.HandlePacket({.marker = packet.marker,
                           .timestamp = packet.timestamp,
                           .payload = packet.payload,
                           .lostBefore = packet.lostBefore});
    }
    Frames frames;
    // Read while the sink still exists and without any flush, so a picture that nothing has ended
    // is missing from the result. The case without markers counts on that: its last slice does not
    // appear.
    for (const FrameSlot& frame : media.IsVideo() ? received.video : received.audio) {
        frames.push_back(frame.payload);
    }
    return frames;
}

// At a clock rate of 90,000 the step of 3600 used in the tests is 40 ms.
MediaDescription Video(const char* codec, std::vector<Bytes> announced = {}) {
    return {.medium = "video", .codec = codec, .clockRate = 90'000, .parameterSets = std::move(announced)};
}

TEST(DummySink, AssemblesPictures) {
    const Bytes newSps = {0x67, 9};
    // Replaces only the announced SPS; the next key picture still gets the announced PPS with it.
    // The announced sets are listed PPS first and yet are expected SPS first.
    const struct {
        const char* name;
        MediaDescription media;
        // In H.264 a payload of type 24 holds several units, each behind a two-byte length, and
        // 0x7C starts a fragment. The unit's header is rebuilt from both leading bytes: 0x7C gives
        // 0x60 and 0x85 gives type 5, together 0x65. In H.265, 0x62 and 0x93 give type 19, which
        // is written as 0x26.
        std::vector<Packet> packets;
        // A fragmented unit with a gap is dropped completely, never joined across the loss. In the
        // broken aggregate the empty unit is skipped, the good one is kept, and the one claiming 9
        // bytes with a single byte left is dropped.
        Frames frames;
    } cases[] = {
        {"aggregated sets, fragments and a second slice",
         Video("H264"),
         {{{0x09, 0xF0}},
          {{24, 0, 2, 0x67, 1, 0, 2, 0x68, 2}},
          {{0x7C, 0x85, 7}},
          {{0x7C, 0x05, 8}},
          {{0x7C, 0x45, 9}},
          {kIdr, kMarker},
          {kSlice, kMarker, 3600}},
         {Joined({kSps, kPps, {0x65, 7, 8, 9}, kIdr}), Joined({kSlice})}},
        {"SEI never leaves alone",
         Video("H264"),
         {{kSei, kMarker}, {kSlice, kMarker, 3600}},
         {Joined({kSei, kSlice})}},
        {"sets repeated before every slice",
         Video("H264"),
         {{kSps}, {kPps}, {kIdr}, {kSps}, {kPps}, {kIdr, kMarker}, {kSps}, {kPps}, {kIdr, kMarker}},
         {Joined({kSps, kPps, kIdr, kIdr}), Joined({kSps, kPps, kIdr})}},
        {"no markers", Video("H264"), {{kIdr}, {kIdr}, {kSlice, false, 3600}}, {Joined({kIdr, kIdr})}},
        {"a lost middle, and an end lost together with the next start",
         Video("H264"),
         {{{0x7C, 0x85, 7}},
          {{0x7C, 0x45, 9}, kMarker, 0, 1},
          {{0x5C, 0x81, 7}, false, 3600},
          {{0x5C, 0x41, 9}, kMarker, 7200, 2},
          {kSlice, kMarker, 10800}},
         {Joined({kSlice})}},
        {"broken payloads",
         Video("H264"),
         {{}, {{0x7C}}, {{24, 0, 0, 0, 2, 0x41, 5, 0, 9, 0x41}, kMarker}},
         {Joined({kSlice})}},
        {"announced sets go before key pictures until the stream replaces them",
         Video("H264", {kPps, kSps}),
         {{kSlice, kMarker},
          {kSei},
          {kIdr, kMarker},
          {newSps},
          {kIdr, kMarker},
          {kSps},
          {kPps},
          {kIdr, kMarker}},
         {Joined({kSlice}), Joined({kSps, kPps, kSei, kIdr}), Joined({newSps, kPps, kIdr}),
          Joined({kSps, kPps, kIdr})}},
        {"H.265",
         Video("H265", {{0x44, 1, 3}}),
         {{{0x60, 1, 0, 3, 0x40, 1, 1, 0, 3, 0x42, 1, 2}},
          {{0x62, 1, 0x93, 7}},
          {{0x62, 1, 0x53, 8}},
          {{0x50, 1, 6}, kMarker},
          {{0x02, 1, 5}, kMarker, 3600}},
         {Joined({{0x40, 1, 1}, {0x42, 1, 2}, {0x44, 1, 3}, {0x26, 1, 7, 8}}),
          Joined({{0x50, 1, 6}, {0x02, 1, 5}})}},
        {"an unknown codec", Video("JPEG"), {{kIdr, kMarker}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Receive(c.media, c.packets), c.frames) << c.name;
}

TEST(DummySink, KeepsLargePicturesUpToTheCapacity) {
    Bytes sei(5000, 0x06);
    // Both units get a start code, so this is the largest slice that still fits: the first picture
    // is exactly kFrameCapacity long. The next is one byte longer and must vanish whole, without
    // harming the slice after it.
    const size_t room = kFrameCapacity - sei.size() - 2 * sizeof kStartCode;
    const Frames frames = Receive(
        Video("H264"),
        {{sei}, {Bytes(room, 0x65), kMarker}, {sei}, {Bytes(room + 1, 0x65), kMarker}, {kSlice, kMarker}});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), kFrameCapacity);
    EXPECT_EQ(frames[1], Joined({kSlice}));
}

// One packet without a marker is enough, since audio does not wait for one.
Frames ReceiveAudio(const char* codec, const Bytes& samples) {
    return Receive({.medium = "audio", .codec = codec, .clockRate = 8000}, {{samples}});
}

TEST(DummySink, GivesAudioItsHeader) {
    using namespace std::string_literals;
    const Bytes samples(320, 'x');
    // The sizes follow from the 320 samples: 0x0164 = 356 = 36 + 320 for RIFF and 0x0140 = 320 for
    // the data, both lowest byte first. The s suffix is needed because a plain literal would end
    // at the first zero byte.
    EXPECT_EQ(AsText(ReceiveAudio("PCMA", samples).at(0)),
              "RIFF\x64\1\0\0WAVEfmt \x10\0\0\0\6\0\1\0\x40\x1F\0\0\x40\x1F\0\0\1\0\x08\0data\x40\1\0\0"s +
                  std::string(320, 'x'));

    // The four-bit codecs must announce 4 bits, as a decoder would otherwise misjudge the length
    // of the sound.
    for (const auto& [name, tag, bits] : {std::tuple("PCMU", 7, 8), {"G726-32", 69, 4}, {"DVI4", 17, 4}}) {
        const auto format = ParseWaveHeader(ReceiveAudio(name, samples).at(0));
        EXPECT_EQ(format.value().codec, tag);
        EXPECT_EQ(format.value().bits, bits);
    }
    // AAC passes without a header of its own, while the other AAC packing yields no frame at all.
    EXPECT_EQ(ReceiveAudio("AAC", samples), Frames{samples});
    EXPECT_EQ(ReceiveAudio("MPEG4-GENERIC", samples), Frames{});
}

}  // namespace
