#include "recording_judge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/strings.h"
#include "mp4/audio/ffmpeg_program.h"
#include "mp4/writer/writer_support.h"

namespace {

std::vector<double> VideoTimes(const std::string& path) {
    const ProgramResult run =
        RunProgram("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 " + path);
    std::vector<double> times;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) times.push_back(std::stod(line));
    return times;
}

// The seconds from the movie's start at which the audio first grows loud, and its PCM.
double ToneStart(const Bytes& pcm, int rate) {
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        if (std::abs(ReadLittleEndian<int16_t>(pcm, i)) > 2000) return static_cast<double>(i / 2) / rate;
    }
    return -1;
}

}  // namespace

std::string ClipCommand(VideoCodecType codec) {
    const std::string source = "-f lavfi -i testsrc2=size=320x180:rate=25:duration=3";
    return codec == VIDEO_CODEC_H265
               ? source +
                     " -c:v libx265 -preset ultrafast -x265-params "
                     "log-level=error:bframes=0:keyint=25:min-keyint=25:open-gop=0:slices=3 -f hevc"
               : source +
                     " -c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 25 -x264-params "
                     "slices=4 -f h264";
}

std::string AudioCommand(AudioCodecType codec) {
    // The filter's switch acts on whole frames of the source: a picture's worth of samples each, so
    // that the tone begins exactly on its picture.
    const std::string tone =
        Format("-f lavfi -i sine=f=%d:d=3:r=%%d:samples_per_frame=%%d -af \"volume=0:enable='lt(t,%g)'\"",
               kToneHz, kToneStartPicture * kPictureMs / 1000.0);
    const auto at = [&](int rate) { return Format(tone.c_str(), rate, rate * kPictureMs / 1000); };
    return codec == AUDIO_CODEC_AAC ? at(44100) + " -c:a aac -b:a 64000 -f adts"
                                    : at(8000) + " -c:a pcm_alaw -f alaw";
}

void ExpectRecording(const std::string& path, VideoCodecType codec, const std::string& clipPath,
                     AudioCodecType audio) {
    const DecodedPictures clip = DecodePictures(clipPath, codec == VIDEO_CODEC_H265 ? "-f hevc" : "-f h264");
    const DecodedPictures recorded = DecodePictures(path);
    EXPECT_EQ(recorded.errors, "");
    ASSERT_GT(clip.hashes.size(), 25u);
    const std::vector<std::string> wanted(clip.hashes.begin() + 25, clip.hashes.end());
    EXPECT_EQ(recorded.hashes, wanted);

    // The audio on the movie's time line: silence fills in front of its first sample.
    const ProgramResult rate = RunProgram(
        "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 " + path);
    const int sampleRate = std::atoi(rate.out.c_str());
    ASSERT_GT(sampleRate, 0) << "no audio track";
    const Bytes pcm =
        RunFfmpeg(Format("-i %s -map 0:a:0 -af aresample=async=1:first_pts=0 -ac 1 -f s16le", path.c_str()));
    EXPECT_NEAR(PitchOf(ByteSpan(pcm).subspan(pcm.size() / 2), sampleRate), kToneHz, 5);
    const std::vector<double> pictures = VideoTimes(path);
    const size_t tonePicture = kToneStartPicture - 25;
    ASSERT_GT(pictures.size(), tonePicture);
    // Broadcast practice keeps sound within 40 ms before and 60 ms after its picture; every codec,
    // passed through or transcoded, is held to the stricter side both ways.
    const double lag = ToneStart(pcm, sampleRate) - pictures[tonePicture];
    testing::Test::RecordProperty(Format("sound_lag_ms_of_codec_%d", audio),
                                  static_cast<int>(std::lround(lag * 1000)));
    EXPECT_NEAR(lag, 0, 0.04) << "audio codec " << audio;
}
