#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/audio_headers.h"
#include "core/strings.h"
#include "media/filters/access_units.h"
#include "mp4/audio_chunks.h"
#include "mp4/writer/mp4_front.h"
#include "mp4/writer/writer_support.h"

namespace {

constexpr int64_t kClockWrapMs = 95'443'717;  // 2^33 / 90, as the recorder unwraps it

// A picture that grows busy halfway, so that the data between checkpoints grows past what the
// first one left room for. Several slices to each picture; H.265 starts its later groups at CRA
// pictures.
Bytes MakeClip(VideoCodecType codec, int seconds) {
    const std::string source = Format(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=%d -vf "
        "\"noise=alls=90:allf=t:enable='gte(t,%d)'\"",
        seconds, seconds / 2);
    const std::string coding =
        codec == VIDEO_CODEC_H265
            ? "-c:v libx265 -preset ultrafast -x265-params "
              "log-level=error:bframes=0:keyint=25:open-gop=1:slices=3 -f hevc"
            : "-c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 25 -x264-params slices=4 -f h264";
    return ProgramOutput("ffmpeg -nostdin -v error " + source + " " + coding + " -");
}

// A camera that watches a still scene: a tiny picture that changes once a second and a key
// picture every ten seconds, so that the moov soon outgrows the data between checkpoints.
Bytes MakeStillClip(int seconds) {
    return ProgramOutput(
        Format("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=32x32:rate=1:duration=%d -r 25 "
               "-c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 250 -f h264 -",
               seconds));
}

std::vector<Bytes> MakeAdtsFrames(int rate, int channels, int seconds, int bitRate = 64000) {
    const ProgramResult run = RunProgram(
        Format("ffmpeg -nostdin -v error -f lavfi -i anoisesrc=r=%d:d=%d -ac %d -c:a aac -b:a %d -f adts -",
               rate, seconds, channels, bitRate));
    std::vector<Bytes> frames;
    ByteSpan rest = AsBytes(run.out);
    for (ByteSpan frame; !(frame = TakeAdtsFrame(rest)).empty();)
        frames.emplace_back(frame.begin(), frame.end());
    return frames;
}

// Video at 25 pictures a second and AAC frames at their own pace, in the order of their times, as
// the recorder hands them over: video times unwrapped, audio times as the camera stamped them.
struct Feed {
    int64_t startMs = 0;
    int audioRate = 16000;
    std::vector<Bytes> audio;
};

void Record(Mp4Handle* mp4, const std::vector<Bytes>& pictures, const Feed& feed) {
    size_t a = 0;
    for (size_t v = 0; v < pictures.size(); ++v) {
        const int64_t videoTime = feed.startMs + static_cast<int64_t>(v) * 40;
        for (; a < feed.audio.size(); ++a) {
            const int64_t audioTime = feed.startMs + static_cast<int64_t>(a) * 1024 * 1000 / feed.audioRate;
            if (audioTime > videoTime) break;
            const int64_t raw = audioTime >= kClockWrapMs ? audioTime - kClockWrapMs : audioTime;
            ASSERT_EQ(mp4_write_audio(feed.audio[a].data(), static_cast<int>(feed.audio[a].size()),
                                      static_cast<int>(raw), mp4),
                      MP4_OK);
        }
        ASSERT_EQ(mp4_write_nalus(pictures[v].data(), static_cast<int>(pictures[v].size()),
                                  static_cast<int>(videoTime), mp4),
                  MP4_OK);
    }
}

std::vector<double> PacketTimes(const std::string& path, const char* stream) {
    const ProgramResult run =
        RunProgram(Format("ffprobe -v error -select_streams %s -show_entries packet=pts_time -of csv=p=0 %s",
                          stream, path.c_str()));
    std::vector<double> times;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) times.push_back(std::stod(line));
    return times;
}

TEST(Mp4Writer, DecodesToThePicturesThatWentInWithTheAudioOnTheirTimes) {
    const struct {
        VideoCodecType codec;
        int audioRate, channels;
        int64_t startMs;
    } cases[] = {
        {VIDEO_CODEC_H264, 44100, 2, 1000},
        {VIDEO_CODEC_H265, 16000, 1, kClockWrapMs - 3000},  // the camera's clock wraps on the way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        TempDir dir;
        const Bytes clip = MakeClip(c.codec, 8);
        WriteFileBytes(dir.Path("clip.es"), clip);
        const DecodedPictures reference = DecodePictures(dir.Path("clip.es"));
        ASSERT_GT(reference.hashes.size(), 150u);
        const std::vector<Bytes> pictures = AccessUnits(c.codec, clip);

        const std::string path = dir.Path("out.mp4");
        const std::wstring widePath(path.begin(), path.end()), tempPath = widePath + L".audio";
        Mp4Handle* mp4 = mp4_create(widePath.c_str(), tempPath.c_str(), 160, 120, c.codec, MP4_AUDIO_AAC);
        ASSERT_TRUE(mp4);
        const Feed feed{c.startMs, c.audioRate, MakeAdtsFrames(c.audioRate, c.channels, 8)};
        Record(mp4, pictures, feed);
        EXPECT_TRUE(mp4_has_parameter_sets(mp4));
        ASSERT_EQ(mp4_close(mp4), MP4_OK);

        const DecodedPictures decoded = DecodePictures(path);
        EXPECT_EQ(decoded.errors, "");
        EXPECT_EQ(decoded.hashes, reference.hashes);
        // One sample for each picture, whatever its slices.
        EXPECT_EQ(PacketTimes(path, "v:0").size(), pictures.size());
        EXPECT_EQ(RunProgram("ffmpeg -nostdin -v error -i " + path + " -map 0:a -f null -").err, "");

        const std::vector<double> audio = PacketTimes(path, "a:0");
        ASSERT_GT(audio.size(), 100u);
        const size_t last = audio.size() - 1;
        const double expected = static_cast<double>(last * 1024 * 1000 / c.audioRate) / 1000;
        EXPECT_NEAR(audio[last] - audio[0], expected, 0.002);
        EXPECT_TRUE(std::is_sorted(audio.begin(), audio.end()));
    }
}

// The entries of each track's edit list, in track order: (segment duration, media time).
std::vector<std::vector<std::pair<uint32_t, int32_t>>> EditLists(ByteSpan file) {
    std::vector<std::vector<std::pair<uint32_t, int32_t>>> lists;
    const std::string_view text = AsText(file);
    for (size_t at = text.find("elst"); at != std::string_view::npos; at = text.find("elst", at + 4)) {
        auto& entries = lists.emplace_back();
        const uint32_t count = ReadBigEndian<uint32_t>(file, at + 8);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = at + 12 + i * 12;
            entries.emplace_back(ReadBigEndian<uint32_t>(file, entry),
                                 static_cast<int32_t>(ReadBigEndian<uint32_t>(file, entry + 4)));
        }
    }
    return lists;
}

// AAC of our own encoder begins with its delay, which the file does not present: the sound begins
// at the first frame's time, later than the first picture in an empty edit, earlier cut to it, so
// that the pictures begin the file in any case. ffmpeg reads it without a word.
TEST(Mp4Writer, CutsTheEncodersDelayOffTheSoundAndBeginsWithThePictures) {
    constexpr int64_t kVideoMs = 5000;
    constexpr int kRate = 16000, kPriming = 1024;
    const Bytes clip = MakeClip(VIDEO_CODEC_H264, 2);
    const std::vector<Bytes> pictures = AccessUnits(VIDEO_CODEC_H264, clip);
    const std::vector<Bytes> frames = MakeAdtsFrames(kRate, 1, 2);
    const struct {
        int64_t soundMs;  // after the first picture
        std::vector<std::pair<uint32_t, int32_t>> audioEdits;
        double startSeconds;
    } cases[] = {
        {30, {{30, -1}, {0, kPriming}}, 0.030},
        {0, {{0, kPriming}}, 0},
        {-50, {{0, kPriming + 50 * kRate / 1000}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundMs);
        TempDir dir;
        const std::string path = dir.Path("out.mp4");
        const std::wstring widePath(path.begin(), path.end()), tempPath = widePath + L".audio";
        Mp4Handle* mp4 =
            mp4_create(widePath.c_str(), tempPath.c_str(), 160, 120, VIDEO_CODEC_H264, MP4_AUDIO_AAC);
        ASSERT_TRUE(mp4);
        size_t a = 0;
        for (size_t v = 0; v < pictures.size(); ++v) {
            const int64_t videoMs = kVideoMs + static_cast<int64_t>(v) * 40;
            for (; a < frames.size(); ++a) {
                const int64_t audioMs =
                    kVideoMs + c.soundMs + SamplesToMs(static_cast<int64_t>(a) * 1024, kRate);
                if (audioMs > videoMs) break;
                ASSERT_EQ(mp4_write_audio(frames[a].data(), static_cast<int>(frames[a].size()),
                                          static_cast<int>(audioMs), mp4),
                          MP4_OK);
            }
            ASSERT_EQ(mp4_write_nalus(pictures[v].data(), static_cast<int>(pictures[v].size()),
                                      static_cast<int>(videoMs), mp4),
                      MP4_OK);
        }
        ASSERT_EQ(mp4_set_audio_priming(mp4, kPriming), MP4_OK);
        ASSERT_EQ(mp4_close(mp4), MP4_OK);

        const auto edits = EditLists(ReadFileBytes(path));
        ASSERT_EQ(edits.size(), 2u);
        ASSERT_EQ(edits[0].size(), 1u);
        EXPECT_EQ(edits[0][0].second, 0) << "the pictures begin the file";
        ASSERT_EQ(edits[1].size(), c.audioEdits.size());
        for (size_t i = 0; i < edits[1].size(); ++i) {
            EXPECT_EQ(edits[1][i].second, c.audioEdits[i].second) << i;
            if (c.audioEdits[i].first) {
                EXPECT_EQ(edits[1][i].first, c.audioEdits[i].first) << i;
            }
        }
        EXPECT_EQ(RunProgram("ffmpeg -nostdin -v warning -i " + path + " -f null -").err, "");
        const ProgramResult starts =
            RunProgram("ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 " + path);
        EXPECT_EQ(starts.out, Format("video,0.000000\naudio,%.6f\n", c.startSeconds));
    }
}

// Cut the writer off at many moments and let ffmpeg read what is on disk: from the first
// checkpoint on, it always plays the first pictures, up to a checkpoint at least. Whole, the file
// holds no more than its media, the reserve and two moovs.
TEST(Mp4Writer, ACutFilePlaysUpToACheckpoint) {
    const struct {
        const char* name;
        Bytes clip;
        int width, height;
        Feed audio;
    } cases[] = {
        // Loud audio, so that it and the final moov need more room than the last checkpoint left.
        {"busy", MakeClip(VIDEO_CODEC_H264, 14), 160, 120, {0, 48000, MakeAdtsFrames(48000, 2, 14, 512000)}},
        // Silent, so that the final moov is hardly larger than the checkpoints'.
        {"still", MakeStillClip(90), 32, 32, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileBytes(dir.Path("clip.es"), c.clip);
        const DecodedPictures reference = DecodePictures(dir.Path("clip.es"));
        auto file = std::make_shared<MemoryFile>();
        Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()),
                                       c.width, c.height, 2, MP4_AUDIO_AAC);
        ASSERT_TRUE(mp4);
        Record(mp4, AccessUnits(VIDEO_CODEC_H264, c.clip), c.audio);
        const uint64_t reserve = uint64_t{mp4->writer->largestCheckpointAmount} * 3 / 2;
        ASSERT_EQ(mp4_close(mp4), MP4_OK);

        // The moments around each change of the mdat size (of some ten in a long file), and
        // many between.
        constexpr uint64_t kMdatSizeAt = 40;
        std::vector<size_t> changes;
        for (size_t i = 0; i < file->log.size(); ++i) {
            const ByteSpan bytes = file->Written(file->log[i]);
            if (file->log[i].position == kMdatSizeAt && bytes.size() == 4 &&
                ReadBigEndian<uint32_t>(bytes, 0) != 0)
                changes.push_back(i);
        }
        ASSERT_GE(changes.size(), 3u);
        std::vector<size_t> cuts;
        for (size_t j = 0; j < changes.size(); j += std::max<size_t>(1, changes.size() / 10)) {
            for (const size_t cut : {changes[j], changes[j] + 1, changes[j] + 2}) cuts.push_back(cut);
        }
        const size_t first = changes[0] + 1;
        for (size_t step = 0; step < 40; ++step)
            cuts.push_back(first + (file->log.size() - first) * step / 40);
        std::sort(cuts.begin(), cuts.end());

        size_t played = 0;
        for (const size_t cut : cuts) {
            if (cut < first) continue;
            SCOPED_TRACE(cut);
            WriteFileBytes(dir.Path("cut.mp4"), file->CutAfter(cut));
            const DecodedPictures decoded = DecodePictures(dir.Path("cut.mp4"));
            EXPECT_EQ(decoded.errors, "");
            ASSERT_LE(decoded.hashes.size(), reference.hashes.size());
            EXPECT_TRUE(std::equal(decoded.hashes.begin(), decoded.hashes.end(), reference.hashes.begin()));
            EXPECT_GE(decoded.hashes.size(), std::max<size_t>(played, 100));
            played = std::max(played, decoded.hashes.size());
        }
        EXPECT_EQ(played, reference.hashes.size());

        const Bytes& whole = file->bytes;
        const uint64_t moovAt = kMdatSizeAt + ReadBigEndian<uint32_t>(whole, kMdatSizeAt);
        const uint64_t moov = ReadBigEndian<uint32_t>(whole, moovAt);
        EXPECT_LE(whole.size(), moovAt + reserve + 2 * moov + 16)
            << "reserve " << reserve << ", moov " << moov;
    }
}

}  // namespace
