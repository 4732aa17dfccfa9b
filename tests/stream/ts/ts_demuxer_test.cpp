/*
 * Feeds the demultiplexer streams built by the fixtures, or encoded by ffmpeg, and checks the
 * frames, times and flags that reach its sink. The sink stores what it is given, and the tests
 * read it after Feed and Flush. A frame leaves when the next one on its PID begins, so the last
 * one stays inside until Flush. The streams are cut at awkward places, packed in different ways,
 * timed with gaps and steps back, and damaged on purpose.
 */
#include "stream/ts/ts_demuxer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include "core/nal.h"
#include "core/strings.h"
#include "platform/handle.h"
#include "stream/probe/format_probe.h"
#include "stream/ts/ts_fixtures.h"

namespace {

constexpr uint16_t kVideoPid = 0x100;
constexpr uint16_t kAudioPid = 0x101;
constexpr uint64_t kFirstPts = 900'000;  // 10 s

// Takes the frames over by move, so they outlast later calls of Feed. Video and audio go to
// separate lists, and the order between the two is not recorded. The tests declare it before the
// demuxer, which therefore is destroyed first.
struct Received : ITsSink {
    void OnVideoFrame(FrameSlot frame) override { video.push_back(std::move(frame)); }
    void OnAudioFrame(FrameSlot frame) override { audio.push_back(std::move(frame)); }
    void OnAudioStreamType(TsStreamType type) override { audioTypes.push_back(type); }
    void OnTimeBase(int64_t seconds) override { timeBases.push_back(seconds); }

    std::vector<FrameSlot> video;
    std::vector<FrameSlot> audio;
    std::vector<TsStreamType> audioTypes;
    std::vector<int64_t> timeBases;
};

Bytes Filled(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The tables, three pictures a second apart with audio between them, and the start of a fourth.
Bytes Session() {
    Bytes stream = TsPacketOf(kPatPid, true, PatOf(0x200));
    Append(stream,
           TsPacketOf(0x200, true, PmtOf({{TS_STREAM_H264, kVideoPid}, {TS_STREAM_G711U_16K, kAudioPid}})));
    // Pictures of 1,000, 1,400, 1,800 and 2,200 bytes: with unequal sizes a boundary put in the
    // wrong place cannot pass unseen.
    for (uint8_t i = 0; i < 4; ++i) {
        const uint64_t pts = kFirstPts + i * 90'000;
        Append(stream, PesPacketsOf(kVideoPid, pts, Filled(1'000 + i * 400, i)));
        Append(stream, PesPacketsOf(kAudioPid, pts, Filled(320, 0x80 + i)));
    }
    return stream;
}

TEST(TsDemuxer, GivesTheSameFramesWhereverTheBytesAreCut) {
    const Bytes stream = Session();
    // Pieces of 1, 7 and 1,000 bytes are out of step with the 188 of a packet, so the parts of a
    // packet have to be kept from one call to the next.
    for (const size_t chunk : {stream.size(), kTsPacketSize, size_t{1}, size_t{7}, size_t{1'000}}) {
        Received sink;
        CTsDemuxer demuxer(sink);
        for (size_t at = 0; at < stream.size(); at += chunk) {
            ASSERT_EQ(demuxer.Feed(ByteSpan(stream).subspan(at, std::min(chunk, stream.size() - at))),
                      SOCK_OK);
        }
        // Each frame is complete once the next one of its PID begins.
        ASSERT_EQ(sink.video.size(), 3u) << chunk;
        ASSERT_EQ(sink.audio.size(), 3u) << chunk;
        for (uint8_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sink.video[i].payload, Filled(1'000 + i * 400, i)) << chunk;
            // A PTS counts at 90 kHz: 900,000 / 90 = 10,000 ms. The time field counts whole
            // seconds from the first PTS, as no time base was sent, hence 0, 1 and 2.
            EXPECT_EQ(sink.video[i].ptsMs, 10'000 + i * 1'000);
            EXPECT_EQ(sink.video[i].time, i);
            EXPECT_EQ(sink.audio[i].payload, Filled(320, 0x80 + i)) << chunk;
            EXPECT_EQ(sink.audio[i].ptsMs, 10'000 + i * 1'000);
        }
        EXPECT_EQ(demuxer.Pids().video, kVideoPid);
        EXPECT_EQ(demuxer.Pids().audio, kAudioPid);
        EXPECT_EQ(demuxer.Pids().pmt, 0x200);
        EXPECT_TRUE(demuxer.PmtSeen() && demuxer.HasAudio());
        EXPECT_EQ(sink.audioTypes, std::vector{TS_STREAM_G711U_16K});
        // The clock already stands at the fourth picture, which has begun but is not handed out
        // yet.
        EXPECT_EQ(demuxer.PlayTime(), 3);
        demuxer.Flush();
        EXPECT_EQ(sink.video.size(), 4u);
        EXPECT_EQ(sink.audio.size(), 4u);
    }
}

// Nothing in a PES packet tells that its picture ends there: however a camera cuts its pictures into
// PES packets, and however often it changes that, the same pictures come out, each whole.
TEST(TsDemuxer, GivesThePicturesWholeHoweverTheyAreCutIntoPesPackets) {
    // How a picture is spread over PES packets. kTimeRepeated and kUntimed cut it in two, with and
    // without a PTS on the second piece; kMany makes two to eight pieces that repeat the PTS.
    enum Packing { kWhole, kTimeRepeated, kUntimed, kMany };
    const struct {
        const char* name;
        Packing before;
        Packing after;  // from the 30th picture on, and at each key picture only
        bool keysOnly;
    } cases[] = {
        {"each picture whole", kWhole, kWhole, false},
        {"every picture cut, time repeated", kTimeRepeated, kTimeRepeated, false},
        {"every picture cut, no time in the rest", kUntimed, kUntimed, false},
        {"every picture in many packets", kMany, kMany, false},
        {"key pictures cut later, time repeated", kWhole, kTimeRepeated, true},
        {"key pictures cut later, no time", kWhole, kUntimed, true},
        {"all pictures cut later, in many", kWhole, kMany, false},
        {"cut first, whole later", kTimeRepeated, kWhole, false},
    };
    constexpr int kPictures = 80;
    constexpr int kChangeAt = 30;
    for (const auto& c : cases) {
        // The fixed seed gives the same pictures and cuts in each run. The generator also draws
        // the network pieces further down, so the two sync modes get the same stream in different
        // pieces.
        std::mt19937 random(7);
        const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
        std::vector<Bytes> pictures;
        Bytes stream;
        for (int i = 0; i < kPictures; ++i) {
            const bool key = i % 25 == 0;
            pictures.push_back(
                Filled(key ? 2'000 + below(6'000) : 100 + below(1'500), static_cast<uint8_t>(i)));
            // Pictures before the 30th use the first packing and later ones the second, but with
            // keysOnly the ordinary ones stay whole. Key pictures are 0, 25, 50 and 75, so in
            // those cases the change first shows at 50.
            const Packing packing = i < kChangeAt ? c.before : c.keysOnly && !key ? kWhole : c.after;
            const uint64_t pts = kFirstPts + i * 3'600;
            // The places where the picture is cut: random, and never at its very start.
            std::vector<size_t> cuts = {0};
            const size_t pieces = packing == kWhole ? 1 : packing == kMany ? 2 + below(7) : 2;
            while (cuts.size() < pieces) cuts.push_back(1 + below(pictures.back().size() - 1));
            // The places must be in order to be the borders of neighbouring pieces; the size
            // appended below closes the last piece. A place may be drawn twice, and the piece
            // between is then empty: a PES packet of header alone, which must not disturb the
            // picture.
            std::sort(cuts.begin(), cuts.end());
            cuts.push_back(pictures.back().size());
            for (size_t k = 0; k + 1 < cuts.size(); ++k) {
                const bool timed = k == 0 || packing != kUntimed;
                Append(stream,
                       PesPacketsOf(0x44, timed ? std::optional(pts) : std::nullopt,
                                    ByteSpan(pictures.back()).subspan(cuts[k], cuts[k + 1] - cuts[k])));
            }
        }
        for (const TsSyncMode mode : {TS_SYNC_STRICT, TS_SYNC_SEARCH}) {
            Received sink;
            CTsDemuxer demuxer(sink, mode);
            // The bytes come as the network gives them, in pieces of any size.
            for (size_t at = 0; at < stream.size();) {
                // At least one byte, or the loop would not end; at most 3,000, about 16 packets.
                const size_t size = std::min(stream.size() - at, 1 + below(3'000));
                ASSERT_EQ(demuxer.Feed(ByteSpan(stream).subspan(at, size)), SOCK_OK) << c.name;
                at += size;
            }
            EXPECT_EQ(sink.video.size(), kPictures - 1u)
                << c.name << ": the last one waits for its successor";
            demuxer.Flush();
            ASSERT_EQ(sink.video.size(), size_t{kPictures}) << c.name << " " << mode;
            for (int i = 0; i < kPictures; ++i) {
                EXPECT_EQ(sink.video[i].payload, pictures[i]) << c.name << " " << mode << " picture " << i;
                EXPECT_EQ(sink.video[i].ptsMs, (kFirstPts + i * 3'600) / 90) << c.name << " picture " << i;
            }
        }
    }
}

TEST(TsDemuxer, JoinsPesPacketsOfOnePictureAndCountsFromTheTimeBase) {
    Received sink;
    CTsDemuxer demuxer(sink);
    Bytes stream = PesPacketsOf(0x44, 1'000, Bytes{1, 2});
    Append(stream, PesPacketsOf(0x44, 1'000, Bytes{3}));  // the same picture
    Append(stream, TimeBaseOf(2, 7));                     // not a time base
    Append(stream, PesPacketsOf(0x44, 1'000 + 45'000, Bytes{4}));
    Append(stream, TimeBaseOf(1, 100));
    Append(stream, PesPacketsOf(0x44, 500'000, Bytes{5}));
    Append(stream, PesPacketsOf(0x44, 500'000 + 180'000, Bytes{6}));
    Append(stream, PesPacketsOf(0x44, 400'000, Bytes{7}));  // a step back
    Append(stream, PesPacketsOf(0x44, 400'000 + 90'000, Bytes{8}));
    ASSERT_EQ(demuxer.Feed(stream), SOCK_OK);
    demuxer.Flush();

    ASSERT_EQ(sink.video.size(), 6u);
    EXPECT_EQ(sink.video[0].payload, (Bytes{1, 2, 3}));
    // From 1,000 to 46,000 is half a second, which leaves the clock at 0. The time base gives 100
    // to the picture at 500,000, and 680,000 is 2 s later. The step back to 400,000 leaves the
    // clock at 102 and counting goes on from there, so 490,000 gives 103.
    const int64_t times[] = {0, 0, 100, 102, 102, 103};
    for (size_t i = 0; i < std::size(times); ++i) EXPECT_EQ(sink.video[i].time, times[i]) << i;
    EXPECT_EQ(sink.timeBases, std::vector<int64_t>{100});
    EXPECT_EQ(demuxer.BaseTime(), 100);
    EXPECT_EQ(demuxer.PlayTime(), 0);  // the clock before the time base came
}

// A PES packet without a time goes on with the picture begun: it neither splits the picture nor
// starts one at the epoch. The older stream stamps each picture when its successor begins.
TEST(TsDemuxer, TimesPicturesWherePesPacketsCarryNoTime) {
    // The flags byte after 0x80 and the header length are both 0, so there is no PTS and the
    // picture's byte follows at once.
    const auto untimed = [](uint8_t byte) {
        return TsPacketOf(0x44, true, Bytes{0, 0, 1, 0xE0, 0, 0, 0x80, 0, 0, byte});
    };
    Bytes stream = TimeBaseOf(1, 1'000);
    Append(stream, untimed(1));  // before any picture
    Append(stream, PesPacketsOf(0x44, 0, Bytes{2}));
    Append(stream, untimed(3));
    Append(stream, PesPacketsOf(0x44, 2 * 90'000, Bytes{4}));
    Append(stream, PesPacketsOf(0x44, 3 * 90'000, Bytes{5}));
    // In strict mode a picture has the time at which it began. In search mode the picture {2, 3},
    // begun at 1,000, gets the 1,002 of its successor, and the last one, ended by Flush, gets the
    // clock as it stands, 1,003.
    const struct {
        TsSyncMode mode;
        std::vector<int64_t> times;
    } cases[] = {
        {TS_SYNC_STRICT, {1'000, 1'000, 1'002, 1'003}},
        {TS_SYNC_SEARCH, {1'000, 1'002, 1'003, 1'003}},  // the last one has no successor
    };
    for (const auto& c : cases) {
        Received sink;
        CTsDemuxer demuxer(sink, c.mode);
        ASSERT_EQ(demuxer.Feed(stream), SOCK_OK);
        demuxer.Flush();
        ASSERT_EQ(sink.video.size(), 4u) << c.mode;
        EXPECT_EQ(sink.video[1].payload, (Bytes{2, 3})) << c.mode;
        // A PTS of 0 is a valid time and must not be taken for a missing one.
        EXPECT_EQ(sink.video[1].ptsMs, 0) << c.mode;
        std::vector<int64_t> times;
        for (const FrameSlot& frame : sink.video) times.push_back(frame.time);
        EXPECT_EQ(times, c.times) << c.mode;
    }
}

TEST(TsDemuxer, StopsTheClockAtTheLargestTimeBase) {
    Received sink;
    CTsDemuxer demuxer(sink);
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    Bytes stream = TimeBaseOf(1, kLast - 10);
    // A 33-bit PTS at 90 kHz spans about 95,443 s, while the time base leaves 10 s up to the
    // largest int64_t. Adding the elapsed time in full would overflow, so the clock has to stop at
    // kLast and stay there for the third picture.
    for (const uint64_t pts : {uint64_t{0}, kPtsModulus - 9'000, kPtsModulus - 4'500}) {
        Append(stream, PesPacketsOf(0x44, pts, Bytes{1}));
    }
    ASSERT_EQ(demuxer.Feed(stream), SOCK_OK);
    demuxer.Flush();

    ASSERT_EQ(sink.video.size(), 3u);
    EXPECT_EQ(sink.video[0].time, kLast - 10);
    EXPECT_EQ(sink.video[1].time, kLast);
    EXPECT_EQ(sink.video[2].time, kLast);
}

// Each fault costs the frame that it hits, and no more.
TEST(TsDemuxer, DropsWhatABrokenPacketTouches) {
    const Bytes next = PesPacketsOf(0x44, 2'000, Bytes{9});
    // Takes the stream by value, so that good stays intact for the next case.
    const auto broken = [](Bytes stream, size_t at, uint8_t value) {
        stream[at] = value;
        return stream;
    };
    const Bytes good = PesPacketsOf(0x44, 1'000, Filled(300, 1));  // two packets
    // An adaptation field has at most 183 bytes, so 184 reaches past the packet. A PES header
    // length of 190 would end at byte 199 of a 184-byte payload. Clearing byte 1 removes the unit
    // start but keeps PID 0x44, whose high bits are 0 anyway. The lost sync byte is the one fault
    // here that Feed reports.
    const struct {
        const char* fault;
        Bytes stream;
        SockError result;
    } cases[] = {
        {"adaptation field beyond the packet", broken(good, kTsPacketSize + 4, 184), SOCK_OK},
        {"PES header beyond the packet", broken(good, 4 + 8, 190), SOCK_OK},
        {"no PES start code", broken(good, 4, 1), SOCK_OK},
        {"lost sync byte", broken(good, kTsPacketSize, 0x00), SOCK_ERR_TS_FORMAT},
        {"no unit start", broken(good, 1, 0x00), SOCK_OK},
    };
    for (const auto& c : cases) {
        Received sink;
        CTsDemuxer demuxer(sink);
        EXPECT_EQ(demuxer.Feed(c.stream), c.result) << c.fault;
        // The same demuxer goes on, even after a Feed that failed, and the next picture must come
        // out with nothing of the broken one in front.
        EXPECT_EQ(demuxer.Feed(next), SOCK_OK) << c.fault;
        demuxer.Flush();
        ASSERT_EQ(sink.video.size(), 1u) << c.fault;
        EXPECT_EQ(sink.video[0].payload, Bytes{9}) << c.fault;
    }
}

TEST(TsDemuxer, RefusesAFrameBeyondTheRecord) {
    Received sink;
    CTsDemuxer demuxer(sink);
    // The limit counts the picture's bytes without the PES header. One byte too many fails and
    // leaves nothing for Flush; the picture of exact size then has the same PTS and must not be
    // joined to the refused one.
    EXPECT_EQ(demuxer.Feed(PesPacketsOf(0x44, 1'000, Bytes(kFrameCapacity + 1))), SOCK_ERR_TS_FORMAT);
    demuxer.Flush();
    EXPECT_TRUE(sink.video.empty());

    ASSERT_EQ(demuxer.Feed(PesPacketsOf(0x44, 1'000, Bytes(kFrameCapacity))), SOCK_OK);
    demuxer.Flush();
    ASSERT_EQ(sink.video.size(), 1u);
    EXPECT_EQ(sink.video[0].payload.size(), kFrameCapacity);
}

TEST(TsDemuxer, SearchesTheSyncByteForAWhile) {
    // The limit itself still passes. With one byte more Feed fails, and the good packet behind the
    // garbage is not delivered either.
    for (const size_t garbage : {kMaxBytesBeforeSync, kMaxBytesBeforeSync + 1}) {
        Received sink;
        CTsDemuxer demuxer(sink, TS_SYNC_SEARCH);
        Bytes stream(garbage, 0x11);
        Append(stream, PesPacketsOf(0x44, 1'000, Bytes{1}));
        const SockError result = demuxer.Feed(stream);
        demuxer.Flush();
        EXPECT_EQ(result, garbage > kMaxBytesBeforeSync ? SOCK_ERR_PROTOCOL : SOCK_OK);
        EXPECT_EQ(sink.video.size(), garbage > kMaxBytesBeforeSync ? 0u : 1u);
    }
}

// A recording must not keep pictures that may refer to what was lost; the demultiplexer says which.
TEST(TsDemuxer, MarksThePictureAfterALoss) {
    uint64_t pts = 0;
    // Each call moves the PTS on by 40 ms, since pictures of equal PTS would be joined. The broken
    // picture is built first and so has the lowest PTS, although it stands in the middle of the
    // stream.
    const auto picture = [&pts] { return PesPacketsOf(0x44, pts += 3'600, Bytes{1}); };
    Bytes broken = PesPacketsOf(0x44, pts += 3'600, Filled(300, 1));
    broken[kTsPacketSize + 4] = 184;  // an adaptation field beyond its packet

    Received sink;
    CTsDemuxer demuxer(sink, TS_SYNC_SEARCH);
    Bytes stream = picture();
    Append(stream, picture());
    Append(stream, Bytes(5, 0x11));  // bytes without a sync byte
    Append(stream, picture());
    Append(stream, picture());
    Append(stream, broken);
    Append(stream, picture());
    Append(stream, picture());
    ASSERT_EQ(demuxer.Feed(stream), SOCK_OK);
    demuxer.NoteLoss();  // as when junk came before a part
    ASSERT_EQ(demuxer.Feed(picture()), SOCK_OK);
    ASSERT_EQ(demuxer.Feed(picture()), SOCK_OK);
    demuxer.Flush();
    // Eight pictures come out, without the broken one. The junk arrives while the second is open
    // and marks it. The broken picture is dropped itself, so its loss marks the fifth, the next to
    // begin. NoteLoss marks the sixth, which is still waiting inside.
    std::vector<bool> flags;
    for (const FrameSlot& frame : sink.video) flags.push_back(frame.afterLoss);
    // A picture leaves when the next begins, so a loss marks the one that was still open.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, false, true, true, false, false}));
}

// Clips of the ffmpeg program, as its MPEG-TS muxer writes them with its own PIDs and tables.
Bytes EncodeClip(const char* encoder, int pictures) {
    const std::string command = Format(
        "ffmpeg -v error -f lavfi -i testsrc=size=320x180:rate=25 -frames:v %d %s -g 100 -bf 0 -f mpegts -",
        pictures, encoder);
    // popen runs the command in a shell, which splits the encoder's options into arguments. The
    // handle calls pclose when the function returns, after the read.
    const UniqueHandle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    Bytes bytes(1 << 22);
    // With items of one byte fread returns the number of bytes, at most the 4 MiB of the buffer. A
    // command that writes nothing leaves the clip empty, which the test counts as a failure.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), pipe.Get()));
    return bytes;
}

TEST(TsDemuxer, SplitsEncodedClipsIntoPicturesOfKnownSize) {
    const struct {
        const char* encoder;
        VideoCodecType codec;
    } cases[] = {
        {"-c:v libx264 -tune zerolatency", VIDEO_CODEC_H264},
        {"-c:v libx265 -x265-params log-level=error", VIDEO_CODEC_H265},
    };
    constexpr int kPictures = 12;
    for (const auto& c : cases) {
        const Bytes clip = EncodeClip(c.encoder, kPictures);
        ASSERT_FALSE(clip.empty()) << c.encoder;
        Received sink;
        CTsDemuxer demuxer(sink);
        for (ByteSpan rest = clip; !rest.empty(); rest = rest.subspan(std::min<size_t>(rest.size(), 1'316))) {
            ASSERT_EQ(demuxer.Feed(rest.first(std::min<size_t>(rest.size(), 1'316))), SOCK_OK);
        }
        demuxer.Flush();
        ASSERT_EQ(sink.video.size(), size_t{kPictures}) << c.encoder;

        CFormatProbe probe;
        EXPECT_EQ(probe.ProbeVideoFrame(sink.video[0].payload), FORMAT_VIDEO_KNOWN);
        EXPECT_EQ(probe.Video(), (VideoFormatInfo{320, 180, c.codec}));
        EXPECT_TRUE(IsRandomAccessFrame(c.codec, sink.video[0].payload));
        // A key picture distance of 100 leaves the first of the 12 as the sole entry point.
        // Without B pictures the PTS rises by 1,000 / 25 = 40 ms from one to the next. The probe
        // remembers the format of the first picture, so it has no news about the others.
        for (int i = 1; i < kPictures; ++i) {
            EXPECT_EQ(probe.ProbeVideoFrame(sink.video[i].payload), FORMAT_NO_NEWS);
            EXPECT_FALSE(IsRandomAccessFrame(c.codec, sink.video[i].payload)) << i;
            EXPECT_EQ(sink.video[i].ptsMs - sink.video[i - 1].ptsMs, 40) << i;
        }
    }
}

}  // namespace
