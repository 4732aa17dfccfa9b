#include <gtest/gtest.h>

#include "core/strings.h"
#include "mp4/audio/ffmpeg_program.h"
#include "mp4/audio_chunks.h"
#include "mp4/mp4_recorder.h"
#include "mp4/writer/writer_support.h"
#include "recording_judge.h"

namespace {

struct Recording {
    TempDir dir;
    Mp4Recorder recorder;
    std::vector<int32_t> splits;

    Recording(VideoCodecType codec, const AudioFormatInfo& audio) {
        recorder.SetVideoFormat(320, 180, codec);
        recorder.SetAudioFormat(audio);
        recorder.onSplit = [this](int32_t seconds) { splits.push_back(seconds); };
        const std::string narrow = Path();
        const std::wstring path(narrow.begin(), narrow.end());
        const std::wstring temp = path + L".audio";
        EXPECT_TRUE(recorder.Begin(mp4_create(path.c_str(), temp.c_str(), 320, 180, recorder.WriterKind(),
                                              recorder.WriterAudioType())));
    }
    std::string Path() const { return dir.Path("out.mp4"); }
    int Video(const Bytes& unit, int64_t ms) {
        return recorder.WriteVideo(unit.data(), static_cast<int>(unit.size()), std::to_string(ms));
    }
    int Audio(const Bytes& chunk, int64_t ms) {
        return recorder.WriteAudio(chunk.data(), static_cast<int>(chunk.size()), std::to_string(ms));
    }
};

Bytes Program(const std::string& arguments) { return RunFfmpeg(arguments); }

AudioClip MakeAudio(AudioCodecType codec) {
    AudioClip clip{.format = {.channels = 1,
                              .sampleRate = codec == AUDIO_CODEC_AAC ? 44100u : 8000u,
                              .bits = 16,
                              .codec = codec}};
    clip.bytes = Program(AudioCommand(codec));
    if (codec == AUDIO_CODEC_G711A) clip.format.bits = 8;
    return clip;
}

struct ClipCase {
    VideoCodecType video;
    AudioCodecType audio;
};

class RecorderClips : public testing::TestWithParam<ClipCase> {};

// The camera's clock wraps two seconds into the clip, between the first picture and the tone.
TEST_P(RecorderClips, RecordsWhatWentIn) {
    const auto [codec, audioCodec] = GetParam();
    const Bytes stream = Program(ClipCommand(codec));
    const AudioClip audio = MakeAudio(audioCodec);
    TempDir clips;
    WriteFileBytes(clips.Path("clip.es"), stream);

    Recording recording(codec, audio.format);
    size_t refusedVideo = 0;
    for (const CameraFrame& frame : CameraFrames(codec, stream, audio, kClockPeriodMs - 2000)) {
        const auto length = static_cast<int>(frame.bytes.size());
        if (frame.video) {
            refusedVideo += recording.recorder.WriteVideo(frame.bytes.data(), length, frame.ptsText) != 0;
        } else {
            recording.recorder.WriteAudio(frame.bytes.data(), length, frame.ptsText);
        }
    }
    EXPECT_EQ(refusedVideo, kLeadingPictures);
    EXPECT_EQ(recording.recorder.elapsedMs, 49 * kPictureMs);
    const RecordClosed closed = recording.recorder.Close();
    EXPECT_TRUE(closed.hadWriter && closed.decodable);
    EXPECT_TRUE(recording.splits.empty());
    ExpectRecording(recording.Path(), codec, clips.Path("clip.es"), audioCodec);
}

INSTANTIATE_TEST_SUITE_P(Clips, RecorderClips,
                         testing::Values(ClipCase{VIDEO_CODEC_H264, AUDIO_CODEC_AAC},
                                         ClipCase{VIDEO_CODEC_H264, AUDIO_CODEC_G711A},
                                         ClipCase{VIDEO_CODEC_H265, AUDIO_CODEC_AAC},
                                         ClipCase{VIDEO_CODEC_H265, AUDIO_CODEC_G711A}));

std::vector<Bytes> ClipUnits(int seconds = 1) {
    const Bytes stream =
        Program(Format("-f lavfi -i testsrc2=size=160x120:rate=25:duration=%d -c:v libx264 "
                       "-preset ultrafast -bf 0 -g 25 -f h264",
                       seconds));
    return AccessUnits(VIDEO_CODEC_H264, stream);
}

TEST(Recorder, AskForANewFileWhenTheTimeJumps) {
    const std::vector<Bytes> units = ClipUnits();
    Recording recording(VIDEO_CODEC_H264,
                        {.channels = 1, .sampleRate = 44100, .bits = 16, .codec = AUDIO_CODEC_AAC});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(recording.Video(units[i], 1000 + i * 250), 0);
    EXPECT_EQ(recording.Video(units[10], 1000 + 9 * 250 + 3001), RECORD_REFUSED);
    EXPECT_EQ(recording.splits, std::vector<int32_t>{2});
    // The next unit goes on from the new time, and the file keeps the jump in its length.
    EXPECT_EQ(recording.Video(units[11], 1000 + 9 * 250 + 3041), 0);
    EXPECT_EQ(recording.recorder.elapsedMs, 9 * 250 + 3041);
    recording.recorder.Close();
    EXPECT_EQ(DecodePictures(recording.Path()).hashes.size(), 11u);
}

double StreamSeconds(const std::string& path, const char* stream) {
    const ProgramResult run = RunProgram(
        Format("ffprobe -v error -select_streams %s:0 -show_entries stream=duration -of csv=p=0 %s", stream,
               path.c_str()));
    return std::atof(run.out.c_str());
}

// Where the owner takes the split, the picture that ends a file begins the next one, with every
// frame after it: whether the stream's time jumps at a key picture, back or forward, or the hour
// ends and the file goes on to the next key picture. Sound, which comes on a thread of its own,
// goes with the pictures of its time.
TEST(Recorder, TheNextFileBeginsWithThePictureThatEndedTheLastOne) {
    const std::vector<Bytes> units = ClipUnits(3);
    TempDir clip;
    Bytes stream;
    for (const Bytes& unit : units) Append(stream, unit);
    WriteFileBytes(clip.Path("clip.es"), stream);
    const std::vector<std::string> sent = DecodePictures(clip.Path("clip.es"), "-f h264").hashes;
    ASSERT_EQ(sent.size(), 75u);
    // Frames passed through as they come: each lies where its time puts it.
    const AudioClip sound = MakeAudio(AUDIO_CODEC_AAC);
    std::vector<Bytes> frames;
    for (ByteSpan rest = sound.bytes; !rest.empty();) {
        const ByteSpan frame = TakeAdtsFrame(rest);
        if (frame.empty()) break;
        frames.emplace_back(frame.begin(), frame.end());
    }
    const auto frameMs = [&](size_t n) { return static_cast<int64_t>(n) * 1024 * 1000 / 44100; };
    const struct {
        const char* name;
        int64_t jumpMs;  // at the key picture that begins the third second
        bool hour;       // the hour ends in the second second
    } cases[] = {{"back", -20'000, false}, {"forward", 20'000, false}, {"hour", 0, true}};
    for (const auto& c : cases) {
        Recording first(VIDEO_CODEC_H264, sound.format);
        Recording second(VIDEO_CODEC_H264, sound.format);
        first.recorder.carriesSplit = true;
        Mp4Recorder* into = &first.recorder;
        const auto timeOf = [&](int64_t ms) {
            return std::to_string(100'000 + ms + (ms >= 2'000 ? c.jumpMs : 0));
        };
        size_t k = 0;
        for (int i = 0; i < 75; ++i) {
            if (c.hour && i == 31) {
                EXPECT_TRUE(first.recorder.EndAtNextStart()) << c.name;
            }
            // The owner switches files while frames still come for the old one.
            if (i == 60) {
                EXPECT_EQ(first.splits, std::vector<int32_t>{1}) << c.name;
                for (const CarriedFrame& frame : first.recorder.TakeCarried()) {
                    const auto length = static_cast<int>(frame.data.size());
                    if (frame.video) {
                        second.recorder.WriteVideo(frame.data.data(), length, frame.timeText);
                    } else {
                        second.recorder.WriteAudio(frame.data.data(), length, frame.timeText);
                    }
                }
                into = &second.recorder;
            }
            into->WriteVideo(units[i].data(), static_cast<int>(units[i].size()), timeOf(i * 40));
            // The sound of two pictures before.
            for (; k < frames.size() && frameMs(k) <= (i - 2) * 40; ++k) {
                into->WriteAudio(frames[k].data(), static_cast<int>(frames[k].size()), timeOf(frameMs(k)));
            }
        }
        EXPECT_EQ(first.splits.size(), 1u) << c.name;
        EXPECT_TRUE(second.splits.empty()) << c.name;
        first.recorder.Close();
        second.recorder.Close();
        std::vector<std::string> kept = DecodePictures(first.Path()).hashes;
        EXPECT_EQ(kept.size(), 50u) << c.name;
        const std::vector<std::string> next = DecodePictures(second.Path()).hashes;
        kept.insert(kept.end(), next.begin(), next.end());
        EXPECT_EQ(kept, sent) << c.name;
        // Each file's sound spans its pictures, less the last two pictures' sound.
        for (const Recording* file : {&first, &second}) {
            EXPECT_NEAR(StreamSeconds(file->Path(), "a"), StreamSeconds(file->Path(), "v"), 0.15) << c.name;
        }
    }
}

TEST(Recorder, AFileWithoutParameterSetsIsNotDecodable) {
    std::vector<Bytes> units = ClipUnits();
    Recording recording(VIDEO_CODEC_H264,
                        {.channels = 1, .sampleRate = 8000, .bits = 8, .codec = AUDIO_CODEC_G711A});
    // Only the key picture's slices, without the sequence and picture parameter sets in front.
    Bytes idr;
    ByteSpan rest = units[0];
    for (ByteSpan unit; !(unit = TakeNalUnit(rest)).empty();) {
        if (H264TypeOf(unit) == H264_NAL_IDR) {
            Append(idr, kStartCode);
            Append(idr, unit);
        }
    }
    recording.Video(idr, 0);
    EXPECT_FALSE(recording.recorder.Close().decodable);
}

// Audio chunks that must not end the recording nor overrun anything: each is dropped alone.
TEST(Recorder, DropsABadAudioChunkAndGoesOn) {
    const std::vector<Bytes> units = ClipUnits(2);
    const AudioClip aac = MakeAudio(AUDIO_CODEC_AAC);
    std::vector<Bytes> frames;
    for (ByteSpan rest = aac.bytes, frame; !(frame = TakeAdtsFrame(rest)).empty();)
        frames.emplace_back(frame.begin(), frame.end());

    Recording recording(VIDEO_CODEC_H264, aac.format);
    const Bytes bad[] = {Bytes(100, 0x55), Bytes{0xFF, 0xF1, 0x50, 0x80, 0x00}, Bytes(2801, 0), {}};
    size_t a = 0;
    for (size_t v = 0; v < units.size(); ++v) {
        const int64_t videoMs = static_cast<int64_t>(v) * kPictureMs;
        for (; a < frames.size() && static_cast<int64_t>(a) * 1024 * 1000 / 44100 <= videoMs; ++a) {
            if (a == 20) {
                for (const Bytes& chunk : bad) EXPECT_EQ(recording.Audio(chunk, videoMs), RECORD_REFUSED);
            }
            recording.Audio(frames[a], static_cast<int64_t>(a) * 1024 * 1000 / 44100);
        }
        ASSERT_EQ(recording.Video(units[v], videoMs), 0);
    }
    recording.recorder.Close();
    const ProgramResult probe = RunProgram(
        "ffprobe -v error -select_streams a:0 -count_packets -show_entries "
        "stream=nb_read_packets -of csv=p=0 " +
        recording.Path());
    // All but the one before the first picture.
    EXPECT_EQ(std::atoi(probe.out.c_str()), static_cast<int>(a) - 1);
}

// Layer II from a camera at another rate, in stereo, in chunks of two frames: the file's 16,000 Hz
// mono track keeps the pitch and the length.
TEST(Recorder, LayerIIKeepsItsPitchAtAnyRate) {
    const std::vector<Bytes> units = ClipUnits(2);
    const Bytes mp2 = Program("-f lavfi -i sine=f=1000:r=48000:d=2 -ac 2 -c:a mp2 -b:a 192k -f mp2");
    Recording recording(VIDEO_CODEC_H264,
                        {.channels = 2, .sampleRate = 48000, .bits = 16, .codec = AUDIO_CODEC_MPEG});
    ASSERT_EQ(recording.Video(units[0], 0), 0);
    int64_t ms = 0;
    for (ByteSpan rest = mp2; !rest.empty(); ms += 48) {
        Bytes chunk;
        for (int i = 0; i < 2; ++i) Append(chunk, TakeLayerIIFrame(rest));
        if (chunk.empty()) break;
        recording.Audio(chunk, ms);
    }
    for (size_t v = 1; v < units.size(); ++v) recording.Video(units[v], static_cast<int64_t>(v) * kPictureMs);
    recording.recorder.Close();
    const Bytes pcm = RunFfmpeg("-i " + recording.Path() + " -map 0:a:0 -f s16le");
    EXPECT_NEAR(PitchOf(pcm, 16000), 1000, 5);
    EXPECT_NEAR(pcm.size() / 2 / 16000.0, 2.0, 0.1);
}

}  // namespace

namespace {

// The recordings that the encoder filter wrote under Wine, through a real graph, from the clips
// that its build made: VK_ENCODER_OUTPUT names that build's folder.
TEST(EncoderOutput, WindowsRecordingsHoldWhatWentIn) {
    const char* folder = std::getenv("VK_ENCODER_OUTPUT");
    if (!folder) GTEST_SKIP() << "VK_ENCODER_OUTPUT is not set";
    const std::string base = folder;
    ExpectRecording(base + "/encoder_output/h264_alaw.mp4", VIDEO_CODEC_H264, base + "/encoder_clips/h264.es",
                    AUDIO_CODEC_G711A);
    ExpectRecording(base + "/encoder_output/h265_aac.mp4", VIDEO_CODEC_H265, base + "/encoder_clips/h265.es",
                    AUDIO_CODEC_AAC);
}

}  // namespace
