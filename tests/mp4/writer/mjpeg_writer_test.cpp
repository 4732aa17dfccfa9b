/*
 * Runs the MP4 writer's Motion JPEG kind entirely through its C-style calls, with outputs held in
 * memory. The first test has ffmpeg make JPEG pictures and a PCM tone, feeds both to the writer,
 * closes it, then saves the bytes to a temporary directory so that ffmpeg and ffprobe can judge
 * pictures, durations and audio. The second needs no outside program: it provokes one failure and
 * follows the handle through to its close.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/strings.h"
#include "mp4/writer/mp4_front.h"
#include "mp4/writer/writer_support.h"

namespace {

// Cuts after each end marker, FF D9. JPEG stuffs a zero after any FF in its coded data, so the
// pair does not turn up inside a picture's scan.
std::vector<Bytes> SplitJpegs(ByteSpan stream) {
    std::vector<Bytes> pictures;
    for (size_t start = 0; start + 1 < stream.size();) {
        // The search begins behind the two bytes of the start marker.
        size_t end = start + 2;
        while (end + 1 < stream.size() && !(stream[end] == 0xFF && stream[end + 1] == 0xD9)) ++end;
        pictures.emplace_back(stream.begin() + static_cast<ptrdiff_t>(start),
                              stream.begin() + static_cast<ptrdiff_t>(end + 2));
        start = end + 2;
    }
    return pictures;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MjpegWriter, DecodesWithItsPictureTimesAndLayerIIAudio) {
    TempDir dir;
    const ProgramResult jpegs = RunProgram(
        "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v mjpeg -f mjpeg "
        "-");
    WriteFileBytes(dir.Path("clip.mjpeg"), AsBytes(jpegs.out));
    const DecodedPictures reference = DecodePictures(dir.Path("clip.mjpeg"));
    const std::vector<Bytes> pictures = SplitJpegs(AsBytes(jpegs.out));
    ASSERT_EQ(pictures.size(), 25u);
    const ProgramResult pcm =
        RunProgram("ffmpeg -nostdin -v error -f lavfi -i sine=440:r=16000:d=1 -f s16le -ac 1 -");
    ASSERT_EQ(pcm.out.size(), 32000u);

    auto file = std::make_shared<MemoryFile>();
    Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 160, 120,
                                   MP4_KIND_MJPEG, MP4_AUDIO_PCM16);
    ASSERT_TRUE(mp4);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // From the third picture on, times shift by 20 ms: 0, 40, 100, 140 and so on to 980. One
        // uneven gap shows that durations come from the times given, not from a fixed rate.
        const int time = static_cast<int>(i * 40 + (i >= 2 ? 20 : 0));
        ASSERT_EQ(mp4_write_video(pictures[i].data(), static_cast<int>(pictures[i].size()), time, mp4),
                  MP4_OK);
    }
    // A picture without its end is not written, and the file goes on.
    EXPECT_EQ(mp4_write_video(pictures[0].data(), 100, 2000, mp4), MP4_OK);
    // Ten Layer II frames' worth in one call: 1152 samples of 2 bytes make 2304.
    const ByteSpan samples = AsBytes(pcm.out).first(2304 * 10);
    ASSERT_EQ(mp4_write_audio(samples.data(), static_cast<int>(samples.size()), 0, mp4), MP4_OK);
    ASSERT_EQ(mp4_close(mp4), MP4_OK);

    const std::string path = dir.Path("out.mp4");
    WriteFileBytes(path, file->bytes);
    const DecodedPictures decoded = DecodePictures(path);
    EXPECT_EQ(decoded.errors, "");
    EXPECT_EQ(decoded.hashes, reference.hashes);
    EXPECT_EQ(RunProgram("ffmpeg -nostdin -v error -i " + path + " -map 0:a -f null -").err, "");

    const std::vector<std::string> durations = Lines(
        RunProgram("ffprobe -v error -select_streams v:0 -show_entries packet=duration -of csv=p=0 " + path)
            .out);
    ASSERT_EQ(durations.size(), 25u);
    EXPECT_EQ(durations[0], "40");
    // The gap from 40 to 100.
    EXPECT_EQ(durations[1], "60");
    EXPECT_EQ(durations[2], "40");
    // The last picture has no successor to measure against. The cut-off picture at 2000 does not
    // count as one, or this would be 1020.
    EXPECT_EQ(durations[24], "50");
    const std::vector<std::string> audio = Lines(
        RunProgram("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts,nb_frames -of "
                   "csv=p=0 " +
                   path)
            .out);
    // 10 frames of 1152 samples are 11520.
    EXPECT_EQ(audio, std::vector<std::string>{"11520,10"});
}

TEST(MjpegWriter, AFailureEndsTheFileAndLaterCallsAreRefused) {
    Mp4Handle* mp4 = mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                                   MemoryOutput(std::make_shared<MemoryFile>()), 160, 120, MP4_KIND_MJPEG,
                                   MP4_AUDIO_PCM16);
    const Bytes picture = {0xFF, 0xD8, 1, 2, 0xFF, 0xD9};
    ASSERT_EQ(mp4_write_video(picture.data(), 6, 0, mp4), MP4_OK);
    // 1000 bytes are not a whole number of 2304-byte frames.
    const Bytes wrongLength(1000);
    EXPECT_EQ(mp4_write_audio(wrongLength.data(), 1000, 0, mp4), MP4_FAILED);
    // The same picture was accepted before the failure, so the refusal comes from the handle's
    // state.
    EXPECT_EQ(mp4_write_video(picture.data(), 6, 40, mp4), MP4_FAILED);
    EXPECT_EQ(mp4_close(mp4), MP4_FAILED);
}

}  // namespace
