#include <gtest/gtest.h>

#include "mp4/writer/mp4_front.h"
#include "mp4/writer/sample_timing.h"
#include "mp4/writer/writer_support.h"

namespace {

TEST(Mp4Timing, DeltasFollowTheClockWithoutDrift) {
    const struct {
        std::vector<int64_t> times;
        uint32_t timescale;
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
    for (const auto& c : cases) {
        std::vector<Mp4Sample> samples;
        for (const int64_t time : c.times) samples.push_back({time, 1, false});
        const auto timing = BuildTiming(samples, c.timescale, 40);
        ASSERT_TRUE(timing);
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        for (const auto& run : timing->runs) runs.emplace_back(run.count, run.delta);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(timing->mediaDuration, c.duration);
    }
    EXPECT_FALSE(BuildTiming({}, 1000, 40));
}

const Bytes kSps = {0, 0, 0, 1, 0x67, 0x4D, 0x40, 0x1F, 0xE8};
const Bytes kPps = {0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80};

// An IDR picture, then pictures of one slice each.
Bytes Slice(bool key, size_t size) {
    Bytes slice = {0, 0, 0, 1, static_cast<uint8_t>(key ? 0x65 : 0x41), 0x88};
    slice.resize(size, 0xAB);
    return slice;
}

int WriteUnit(const Bytes& unit, int64_t timeMs, Mp4Handle* mp4) {
    return mp4_write_video(unit.data(), static_cast<int>(unit.size()), static_cast<int>(timeMs), mp4);
}

// Ten seconds of pictures and AAC-sized audio, with the failures that the file is told to have.
struct Outcome {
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
        if (i % 25 == 0) {
            outcome.failedCalls += WriteUnit(kSps, i * 40, mp4) != MP4_OK;
            outcome.failedCalls += WriteUnit(kPps, i * 40, mp4) != MP4_OK;
        }
        outcome.failedCalls += WriteUnit(Slice(i % 25 == 0, 300), i * 40, mp4) != MP4_OK;
        outcome.failedCalls +=
            mp4_write_audio(adts.data(), static_cast<int>(adts.size()), i * 40, mp4) != MP4_OK;
    }
    outcome.closeResult = mp4_close(mp4);
    outcome.writes = file->writes;
    return outcome;
}

TEST(Mp4Writer, AFailedWriteIsReportedCountedAndPassed) {
    const Outcome clean = RecordWithFailures({});
    EXPECT_EQ(clean.failedCalls, 0);
    EXPECT_EQ(clean.closeResult, MP4_OK);
    // In the headers, in the samples, in checkpoints and in the close.
    for (const size_t failing :
         {size_t{3}, size_t{200}, clean.writes / 3, clean.writes / 2, clean.writes - 40, clean.writes - 2}) {
        SCOPED_TRACE(failing);
        const Outcome failed = RecordWithFailures({failing});
        EXPECT_LE(failed.failedCalls, 1);
        EXPECT_EQ(failed.closeResult, MP4_FAILED);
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
    constexpr size_t kSliceSize = 4 << 20;
    uint64_t accepted = 0;
    int refused = 0;
    for (int i = 0; i < 1100 && refused < 3; ++i) {
        const Bytes slice = Slice(i == 0, kSliceSize);
        if (WriteUnit(slice, i * 40, mp4) == MP4_OK) {
            accepted += slice.size() + (i == 0 ? kSps.size() + kPps.size() : 0);
        } else {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 3);
    EXPECT_GT(accepted, uint64_t{0xFFFFFFFF} - 2 * kSliceSize);
    ASSERT_EQ(mp4_close(mp4), MP4_OK);
    const Bytes& mdatSize = file->head.at(40);
    // Start codes out, length fields in: the sizes stay as they were.
    EXPECT_EQ(ReadBigEndian<uint32_t>(mdatSize, 0), 8 + accepted);
}

TEST(Mp4Writer, RefusesWhatItCannotWrite) {
    EXPECT_FALSE(mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                               MemoryOutput(std::make_shared<MemoryFile>()), 64, 48, 3, MP4_AUDIO_AAC));
    EXPECT_FALSE(mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                               MemoryOutput(std::make_shared<MemoryFile>()), 0, 48, MP4_KIND_H264,
                               MP4_AUDIO_AAC));
    EXPECT_FALSE(
        mp4_create(L"/nonexistent/a.mp4", L"/nonexistent/a.tmp", 64, 48, MP4_KIND_H264, MP4_AUDIO_AAC));
    EXPECT_EQ(mp4_close(nullptr), MP4_FAILED);

    Mp4Handle* mp4 =
        mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                      MemoryOutput(std::make_shared<MemoryFile>()), 64, 48, MP4_KIND_H264, MP4_AUDIO_AAC);
    const Bytes noStartCode = {0x65, 0x88, 1, 2, 3};
    EXPECT_EQ(WriteUnit(noStartCode, 0, mp4), MP4_FAILED);
    EXPECT_EQ(WriteUnit(Slice(true, 40), -1, mp4), MP4_FAILED);
    const Bytes twoFrames = {0xFF, 0xF1, 0x60, 0x40, 0x01, 0x1F, 0xFC, 0x21,
                             0xFF, 0xF1, 0x60, 0x40, 0x01, 0x1F, 0xFC, 0x21};
    EXPECT_EQ(mp4_write_audio(twoFrames.data(), static_cast<int>(twoFrames.size()), 0, mp4), MP4_FAILED);
    EXPECT_FALSE(mp4_has_parameter_sets(mp4));
    // No picture, no moov.
    EXPECT_EQ(mp4_close(mp4), MP4_FAILED);
}

}  // namespace
