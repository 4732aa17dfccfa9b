/*
 * Checks how sample times become runs of deltas, and how the MP4 writer reports failing writes,
 * input it refuses, files near the 32-bit limit, AAC settings and the end of the audio. The timing
 * test calls BuildTiming directly. The writer tests feed a handle through WriteUnit or the
 * mp4_write calls, close it, and judge the return codes, the bytes in the file object or the text
 * on stdout. Results are read after the close because the close still writes to the file and
 * answers for the whole recording. A test that looks at the file keeps its own shared pointer to
 * it, so the contents outlive the handle.
 */
#include <gtest/gtest.h>

#include "mp4/writer/mp4_front.h"
#include "mp4/writer/sample_timing.h"
#include "mp4/writer/writer_support.h"

namespace {

// Every expected duration counts the last sample too. No later time bounds that sample, so it
// repeats the delta before it: times 0, 40 and 80 give three deltas of 40 and a duration of 120.
TEST(Mp4Timing, DeltasFollowTheClockWithoutDrift) {
    const struct {
        std::vector<int64_t> times;
        uint32_t timescale;
        // Pairs of sample count and delta; equal neighbours share one run.
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        uint32_t duration;
    } cases[] = {
        {{0, 40, 80}, 1000, {{3, 40}}, 120},
        {{0, 40, 81, 120}, 1000, {{1, 40}, {1, 41}, {2, 39}}, 159},
        // 23 ms of 44,100 Hz is 1,014.3 ticks: the fractions add up instead of getting lost.
        {{0, 23, 46, 69, 92}, 44100, {{3, 1014}, {2, 1015}}, 5072},
        {{7}, 1000, {{1, 40}}, 40},
        // Decoding times must rise even where the clock stands still or steps back.
        {{100, 100, 90, 200}, 1000, {{2, 1}, {2, 98}}, 198},
    };
    // At 44,100 Hz the times 23, 46, 69 and 92 ms fall on ticks 1,014, 2,028, 3,042 and 4,057,
    // each rounded down from the start and not from its neighbour. The deltas are therefore 1,014
    // three times, then 1,015, which the last sample repeats: 5,072 in all. In the last case the
    // times 100, 100, 90, 200 become ticks 0, 1, 2 and 100, so the delta after the step back is 98
    // and the later time is met again.
    for (const auto& c : cases) {
        std::vector<Mp4Sample> samples;
        for (const int64_t time : c.times) samples.push_back({time, 1, false});
        // The 40 is the delta in milliseconds for a lone sample, which has no neighbour to take
        // one from; the case with the single time 7 shows it, and also that times count from the
        // first sample.
        const auto timing = BuildTiming(samples, c.timescale, 40);
        ASSERT_TRUE(timing);
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        for (const auto& run : timing->runs) runs.emplace_back(run.count, run.delta);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(timing->mediaDuration, c.duration);
    }
    // Without samples there is no timing at all, rather than an empty one.
    EXPECT_FALSE(BuildTiming({}, 1000, 40));
}

// Each set keeps its four-byte start code, since WriteUnit passes the bytes on as they are.
const Bytes kSps = {0, 0, 0, 1, 0x67, 0x4D, 0x40, 0x1F, 0xE8};
const Bytes kPps = {0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80};

// An IDR picture, then pictures of one slice each.
Bytes Slice(bool key, size_t size) {
    Bytes slice = {0, 0, 0, 1, static_cast<uint8_t>(key ? 0x65 : 0x41), 0x88};
    // The size includes the start code and the two bytes after it, so it must be at least 6 or the
    // resize would cut them off. The fill has no zero byte, so no second start code can appear
    // inside the slice.
    slice.resize(size, 0xAB);
    return slice;
}

int WriteUnit(const Bytes& unit, int64_t timeMs, Mp4Handle* mp4) {
    return mp4_write_video(unit.data(), static_cast<int>(unit.size()), static_cast<int>(timeMs), mp4);
}

// Ten seconds of pictures and AAC-sized audio, with the failures that the file is told to have.
struct Outcome {
    // Counts only the write calls; the answer of the close is kept apart, because a failure may
    // show there alone.
    int failedCalls = 0;
    int closeResult = 0;
    size_t writes = 0;
};

Outcome RecordWithFailures(std::vector<size_t> failingWrites) {
    auto file = std::make_shared<MemoryFile>();
    file->failingWrites = std::move(failingWrites);
    Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 64, 48,
                                   MP4_KIND_H264, MP4_AUDIO_AAC);
    Outcome outcome;
    const Bytes adts = {0xFF, 0xF1, 0x60, 0x40, 0x01, 0xBF, 0xFC, 0x21, 0x10, 0x04, 0x60, 0x8C, 0x1C};
    for (int i = 0; i < 250; ++i) {
        // The parameter sets come again before each key picture, once a second, at the same time
        // as that picture.
        if (i % 25 == 0) {
            outcome.failedCalls += WriteUnit(kSps, i * 40, mp4) != MP4_OK;
            outcome.failedCalls += WriteUnit(kPps, i * 40, mp4) != MP4_OK;
        }
        outcome.failedCalls += WriteUnit(Slice(i % 25 == 0, 300), i * 40, mp4) != MP4_OK;
        outcome.failedCalls +=
            mp4_write_audio(adts.data(), static_cast<int>(adts.size()), i * 40, mp4) != MP4_OK;
    }
    outcome.closeResult = mp4_close(mp4);
    // Read after the close so that its writes count too; the failure test places some of its
    // faults near this end.
    outcome.writes = file->writes;
    return outcome;
}

// The clean run comes first because its number of writes tells where to put the later faults. This
// works only while the same input leads to the same sequence of writes.
TEST(Mp4Writer, AFailedWriteIsReportedCountedAndPassed) {
    const Outcome clean = RecordWithFailures({});
    EXPECT_EQ(clean.failedCalls, 0);
    EXPECT_EQ(clean.closeResult, MP4_OK);
    // In the headers, in the samples, in checkpoints and in the close.
    for (const size_t failing :
         {size_t{3}, size_t{200}, clean.writes / 3, clean.writes / 2, clean.writes - 40, clean.writes - 2}) {
        SCOPED_TRACE(failing);
        const Outcome failed = RecordWithFailures({failing});
        // One lost write may fail the call that caused it, or no call if it happens during the
        // close, but never a second call. The close fails in either case.
        EXPECT_LE(failed.failedCalls, 1);
        EXPECT_EQ(failed.closeResult, MP4_FAILED);
        // The writer must carry on after the fault: if a clean run makes 1,000 writes, the faulty
        // one must make at least 900. One that gave up at write 200 would fall far short.
        EXPECT_GE(failed.writes, clean.writes * 9 / 10);
    }
}

// Offsets and the mdat size have 32 bits: what would pass them is refused, and the file stays
// whole.
TEST(Mp4Writer, RefusesWhatWouldPassItsOffsetsAndKeepsTheFileWhole) {
    auto file = std::make_shared<SizeOnlyFile>();
    Mp4Handle* mp4 = mp4_create_on(SizeOnlyOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 64, 48,
                                   MP4_KIND_H264, MP4_AUDIO_AAC);
    ASSERT_EQ(WriteUnit(kSps, 0, mp4), MP4_OK);
    ASSERT_EQ(WriteUnit(kPps, 0, mp4), MP4_OK);
    // 4 MiB goes 1,024 times into 2^32, so the limit comes near the 1,024th slice, and the loop's
    // bound of 1,100 leaves room for three refusals.
    constexpr size_t kSliceSize = 4 << 20;
    uint64_t accepted = 0;
    int refused = 0;
    for (int i = 0; i < 1100 && refused < 3; ++i) {
        const Bytes slice = Slice(i == 0, kSliceSize);
        if (WriteUnit(slice, i * 40, mp4) == MP4_OK) {
            // The parameter sets are counted with the first picture, since their 17 bytes lie in
            // the mdat as well.
            accepted += slice.size() + (i == 0 ? kSps.size() + kPps.size() : 0);
        } else {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 3);
    // Refusal must not come early: less than two slices of the 32-bit range may remain unused.
    EXPECT_GT(accepted, uint64_t{0xFFFFFFFF} - 2 * kSliceSize);
    // A refusal, unlike a failed write, does not make the close fail, because nothing that was
    // accepted is lost.
    ASSERT_EQ(mp4_close(mp4), MP4_OK);
    // The size field of the mdat stands at byte 40, behind ftyp and the empty free box. Its value
    // includes the box's own 8 bytes of header.
    const Bytes& mdatSize = file->head.at(40);
    // Start codes out, length fields in: the sizes stay as they were.
    EXPECT_EQ(ReadBigEndian<uint32_t>(mdatSize, 0), 8 + accepted);
}

TEST(Mp4Writer, RefusesWhatItCannotWrite) {
    // An unknown kind, a width of zero and a path that cannot be opened each give a null handle,
    // and closing a null handle is answered with a failure instead of a crash.
    EXPECT_FALSE(mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                               MemoryOutput(std::make_shared<MemoryFile>()), 64, 48, 3, MP4_AUDIO_AAC));
    EXPECT_FALSE(mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                               MemoryOutput(std::make_shared<MemoryFile>()), 0, 48, MP4_KIND_H264,
                               MP4_AUDIO_AAC));
    EXPECT_FALSE(
        mp4_create(L"/nonexistent/a.mp4", L"/nonexistent/a.tmp", 64, 48, MP4_KIND_H264, MP4_AUDIO_AAC));
    EXPECT_EQ(mp4_close(nullptr), MP4_FAILED);

    // One handle takes all the bad input below, so each call also shows that the refusals before
    // it left the handle usable.
    Mp4Handle* mp4 =
        mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                      MemoryOutput(std::make_shared<MemoryFile>()), 64, 48, MP4_KIND_H264, MP4_AUDIO_AAC);
    const Bytes noStartCode = {0x65, 0x88, 1, 2, 3};
    EXPECT_EQ(WriteUnit(noStartCode, 0, mp4), MP4_FAILED);
    EXPECT_EQ(WriteUnit(Slice(true, 40), -1, mp4), MP4_FAILED);
    // Two frames of 8 bytes in one buffer: a call takes exactly one frame, so the pair is refused
    // as a whole.
    const Bytes twoFrames = {0xFF, 0xF1, 0x60, 0x40, 0x01, 0x1F, 0xFC, 0x21,
                             0xFF, 0xF1, 0x60, 0x40, 0x01, 0x1F, 0xFC, 0x21};
    EXPECT_EQ(mp4_write_audio(twoFrames.data(), static_cast<int>(twoFrames.size()), 0, mp4), MP4_FAILED);
    EXPECT_FALSE(mp4_has_parameter_sets(mp4));
    // No picture, no moov.
    EXPECT_EQ(mp4_close(mp4), MP4_FAILED);
}

// A camera may send its first key picture before the parameter sets: that picture cannot be
// decoded, which the close reports, but its other slices and the pictures after it are kept.
TEST(Mp4Writer, AKeyPictureWithoutParameterSetsIsWrittenWholeAndReported) {
    auto file = std::make_shared<MemoryFile>();
    Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 64, 48,
                                   MP4_KIND_H264, MP4_AUDIO_AAC);
    // The byte after 0x65 starts the slice header. In H.264 a leading one bit there, as in 0x88,
    // means that the slice begins at macroblock 0 and opens a picture; 0x08 starts with a zero
    // bit, so the second slice continues the same picture.
    const Bytes first = {0x65, 0x88, 0x11, 0x22}, second = {0x65, 0x08, 0x33, 0x44};
    Bytes unit;
    for (const Bytes* slice : {&first, &second}) {
        Append(unit, Bytes{0, 0, 0, 1});
        Append(unit, *slice);
    }
    EXPECT_EQ(mp4_write_nalus(unit.data(), static_cast<int>(unit.size()), 0, mp4), MP4_OK);
    EXPECT_EQ(WriteUnit(kSps, 40, mp4), MP4_OK);
    EXPECT_EQ(WriteUnit(kPps, 40, mp4), MP4_OK);
    EXPECT_EQ(WriteUnit(Slice(true, 40), 40, mp4), MP4_OK);
    // Every write above returned MP4_OK, so the close is the only place where the caller learns of
    // the undecodable picture.
    EXPECT_EQ(mp4_close(mp4), MP4_FAILED);

    // Both slices, with their lengths, as the first sample of the mdat.
    Bytes expected;
    for (const Bytes* slice : {&first, &second}) {
        AppendBigEndian(expected, static_cast<uint32_t>(slice->size()));
        Append(expected, *slice);
    }
    // The mdat's content begins at 48, after its header at 40. Two slices of 4 bytes, each behind
    // a 4-byte length, make the 16 bytes compared here.
    const ByteSpan data = ByteSpan(file->bytes).subspan(48, expected.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), expected.begin()));
}

// The sample entry carries what the first ADTS header says, 7,350 Hz being the last rate that
// an index names.
TEST(Mp4Writer, TheAacSampleEntryTellsTheRateAndChannelsOfTheFrames) {
    // The config packs object type 2 into five bits, then the rate index and the channels into
    // four bits each. For index 8 and one channel that is 0x1000 + 0x400 + 0x8 = 0x1408.
    const struct {
        int rateIndex, channels;
        uint32_t rate;
        uint16_t audioSpecificConfig;
    } cases[] = {
        {8, 1, 16000, 0x1408},
        {3, 2, 48000, 0x1190},
        {12, 1, 7350, 0x1608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto file = std::make_shared<MemoryFile>();
        Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 64,
                                       48, MP4_KIND_H264, MP4_AUDIO_AAC);
        ASSERT_EQ(WriteUnit(kSps, 0, mp4), MP4_OK);
        ASSERT_EQ(WriteUnit(kPps, 0, mp4), MP4_OK);
        // A header alone is no sample.
        const Bytes empty = AdtsFrame(c.rateIndex, c.channels, 7);
        EXPECT_EQ(mp4_write_audio(empty.data(), static_cast<int>(empty.size()), 0, mp4), MP4_OK);
        for (int i = 0; i < 10; ++i) {
            const Bytes frame = AdtsFrame(c.rateIndex, c.channels, 40);
            EXPECT_EQ(mp4_write_audio(frame.data(), static_cast<int>(frame.size()), i * 100, mp4), MP4_OK);
            EXPECT_EQ(WriteUnit(Slice(i == 0, 40), i * 100, mp4), MP4_OK);
        }
        ASSERT_EQ(mp4_close(mp4), MP4_OK);

        const std::string_view text = AsText(file->bytes);
        const size_t entry = text.find("mp4a") + 4;
        // A failed find gives npos, and adding 4 wraps it around, so the check compares with the
        // same wrapped sum.
        ASSERT_NE(entry, std::string_view::npos + 4);
        // Counted from behind the type, the channel count of an audio sample entry lies at 16 and
        // the rate at 24, the latter as 16.16 fixed point, hence the shift.
        EXPECT_EQ(ReadBigEndian<uint16_t>(file->bytes, entry + 16), c.channels);
        EXPECT_EQ(ReadBigEndian<uint32_t>(file->bytes, entry + 24), c.rate << 16);
        const size_t config = text.find("\x05\x80\x80\x80\x02", entry);
        ASSERT_NE(config, std::string_view::npos);
        // The 5 skips the pattern just found, which stands directly before the two bytes of the
        // config.
        EXPECT_EQ(ReadBigEndian<uint16_t>(file->bytes, config + 5), c.audioSpecificConfig);
        // The audio track's media header and sample sizes, the second ones.
        const size_t mdhd = text.rfind("mdhd") + 4;
        EXPECT_EQ(ReadBigEndian<uint32_t>(file->bytes, mdhd + 12), c.rate);
        const size_t stsz = text.rfind("stsz") + 4;
        // Ten and not eleven: the frame that was only a header was accepted but left no entry.
        EXPECT_EQ(ReadBigEndian<uint32_t>(file->bytes, stsz + 8), 10u);
    }
}

// On the way out, each kind says as it always did how reading its audio back ended.
TEST(Mp4Writer, TheCloseSaysHowReadingTheAudioBackEnded) {
    const std::string aacEnd = "Read aac header fail\n";
    const std::string noLayerII = "mp4:input mp2:handle mp2 header error(EOF or read error)\n";
    // The text for AAC is expected with and without audio, while the Layer II text is expected
    // only where PCM16 was chosen and no audio came.
    const struct {
        int kind, audioType;
        bool audio;
        std::string said, unsaid;
    } cases[] = {
        {MP4_KIND_H264, MP4_AUDIO_AAC, true, aacEnd, noLayerII},
        {MP4_KIND_H264, MP4_AUDIO_AAC, false, aacEnd, noLayerII},
        {MP4_KIND_H265, MP4_AUDIO_PCM16, false, noLayerII, aacEnd},
        {MP4_KIND_H264, MP4_AUDIO_PCM16, true, "", noLayerII},
        {MP4_KIND_MJPEG, MP4_AUDIO_PCM16, false, noLayerII, aacEnd},
    };
    const Bytes vps = {0, 0, 0, 1, 0x40, 0x01, 0x0C}, hevcSps = {0, 0, 0, 1, 0x42, 0x01, 0x01},
                hevcPps = {0, 0, 0, 1, 0x44, 0x01, 0xC0}, hevcKey = {0, 0, 0, 1, 0x26, 0x01, 0xAF, 0x12};
    const Bytes h264Key = Slice(true, 40), jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0xFF, 0xD9};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ", " << c.audioType << (c.audio ? " with audio" : ""));
        Mp4Handle* mp4 =
            mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                          MemoryOutput(std::make_shared<MemoryFile>()), 64, 48, c.kind, c.audioType);
        ASSERT_TRUE(mp4);
        if (c.kind == MP4_KIND_MJPEG) {
            ASSERT_EQ(mp4_write_video(jpeg.data(), static_cast<int>(jpeg.size()), 0, mp4), MP4_OK);
        } else {
            // Parameter sets go before the key picture; otherwise the close would report that
            // picture and not return MP4_OK.
            const std::vector<const Bytes*> units = c.kind == MP4_KIND_H265
                                                        ? std::vector{&vps, &hevcSps, &hevcPps, &hevcKey}
                                                        : std::vector{&kSps, &kPps, &h264Key};
            for (const Bytes* unit : units) ASSERT_EQ(WriteUnit(*unit, 0, mp4), MP4_OK);
        }
        if (c.audio) {
            const Bytes frame = c.audioType == MP4_AUDIO_AAC ? AdtsFrame(8, 1, 40) : Bytes(2304, 0x10);
            ASSERT_EQ(mp4_write_audio(frame.data(), static_cast<int>(frame.size()), 0, mp4), MP4_OK);
        }
        // The capture starts just before the close, so text printed by earlier calls cannot
        // satisfy the check. The close is checked with EXPECT because an ASSERT would leave the
        // test with the capture still running.
        testing::internal::CaptureStdout();
        EXPECT_EQ(mp4_close(mp4), MP4_OK);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
        EXPECT_EQ(printed.find(c.unsaid), std::string::npos) << printed;
    }
}

}  // namespace
