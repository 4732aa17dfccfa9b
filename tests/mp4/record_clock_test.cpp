#include <gtest/gtest.h>

#include "mp4/audio_chunks.h"
#include "mp4/record_audio.h"
#include "mp4/record_clock.h"

namespace {

struct Step {
    int64_t raw;
    VideoTimeKind kind;
    int64_t corrected;  // when accepted
};

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(RecordClock, FollowsTheCameraClock) {
    const ClockCase cases[] = {
        {"forward jump",
         {{1000, VideoTimeKind::Accepted, 1000},
          {2000, VideoTimeKind::Accepted, 2000},
          {95'440'000, VideoTimeKind::Jumped, 0},
          {95'440'040, VideoTimeKind::Accepted, 95'440'040}}},
        {"wrap",
         {{95'443'000, VideoTimeKind::Accepted, 95'443'000}, {500, VideoTimeKind::Accepted, 95'444'217}}},
        {"backward step", {{10'000, VideoTimeKind::Accepted, 10'000}, {9000, VideoTimeKind::Jumped, 0}}},
        {"just within", {{0, VideoTimeKind::Accepted, 0}, {3000, VideoTimeKind::Accepted, 3000}}},
    };
    for (const ClockCase& c : cases) {
        RecordClock clock;
        for (const Step& step : c.steps) {
            const VideoTime time = clock.OnVideo(step.raw);
            EXPECT_EQ(time.kind, step.kind) << c.name << " at " << step.raw;
            if (step.kind == VideoTimeKind::Accepted) {
                EXPECT_EQ(time.corrected, step.corrected) << c.name;
            }
        }
    }
}

TEST(RecordClock, CountsWrapsUpToSeven) {
    RecordClock clock;
    const int64_t offsets[] = {95'443'717,  190'887'435, 286'331'153, 381'774'870,
                               477'218'588, 572'662'306, 668'106'023, 0};
    clock.OnVideo(95'443'000);
    for (const int64_t offset : offsets) {
        const VideoTime time = clock.OnVideo(100);
        // After the eighth the time falls before the recording's start.
        EXPECT_EQ(time.kind, offset ? VideoTimeKind::Accepted : VideoTimeKind::Early);
        if (offset) {
            EXPECT_EQ(time.corrected, offset + 100);
        }
        clock.OnVideo(95'443'000);
    }
    EXPECT_EQ(clock.Wraps(), 0);
}

// Audio crosses the wrap a little before or after the pictures do, and stays beside them.
TEST(RecordClock, PutsAudioOnTheVideoLine) {
    RecordClock clock;
    clock.OnVideo(95'443'000);
    EXPECT_EQ(clock.OnAudio(95'442'990), 95'442'990);
    EXPECT_EQ(clock.OnAudio(100), 95'443'817);
    clock.OnVideo(300);
    EXPECT_EQ(clock.OnAudio(95'443'700), 95'443'700);
    EXPECT_EQ(clock.OnAudio(320), 95'444'037);
}

TEST(RecordGate, BeginsAtADecodablePicture) {
    const struct {
        VideoCodecType codec;
        Bytes unit;
        bool starts;
    } cases[] = {
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x65, 0x88}, true},
        {VIDEO_CODEC_H264, {0, 0, 1, 0x67, 0x42}, true},
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x68, 0xCE}, true},
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x41, 0x9A}, false},
        {VIDEO_CODEC_H264, {0, 0, 0, 1, 0x09, 0x10, 0, 0, 0, 1, 0x65}, false},
        {VIDEO_CODEC_H264, {0x65, 0x88, 0, 0}, false},
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x40, 0x01}, true},   // VPS
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x26, 0x01}, true},   // IDR_W_RADL
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x2A, 0x01}, false},  // CRA
        {VIDEO_CODEC_H265, {0, 0, 0, 1, 0x02, 0x01}, false},  // TRAIL_R
    };
    for (const auto& c : cases) EXPECT_EQ(StartsRecording(c.codec, c.unit), c.starts) << int(c.unit[4]);

    const Bytes delimited = {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x65};
    EXPECT_TRUE(StartsRecording(VIDEO_CODEC_H264, WithoutLeadingDelimiter(delimited)));
    EXPECT_EQ(WithoutLeadingDelimiter(delimited).size(), 5u);
}

TEST(RecordTimeText, ReadsDecimalMilliseconds) {
    EXPECT_EQ(ParseTimeText("95443000"), 95'443'000);
    EXPECT_EQ(ParseTimeText("abc"), 0);
    EXPECT_EQ(ParseTimeText(""), 0);
}

TEST(LayerIIHeader, GivesTheFrameLength) {
    const struct {
        uint8_t header[4];
        uint32_t rate;
        int channels;
        size_t size;
    } cases[] = {
        {{0xFF, 0xF5, 0x88, 0xC4}, 16000, 1, 576},  // MPEG-2, 64 kbit/s, mono
        {{0xFF, 0xFD, 0xA4, 0x04}, 48000, 2, 576},  // MPEG-1, 192 kbit/s, stereo
        {{0xFF, 0xFD, 0x50, 0x04}, 44100, 2, 261},  // 80 kbit/s at 44,100 Hz
        {{0xFF, 0xFD, 0x52, 0x04}, 44100, 2, 262},  // the same, padded
        {{0xFF, 0xE5, 0x88, 0xC0}, 8000, 1, 1152},  // MPEG-2.5, 64 kbit/s
    };
    for (const auto& c : cases) {
        const auto header = ParseLayerIIHeader(c.header);
        ASSERT_TRUE(header) << c.size;
        EXPECT_EQ(header->sampleRate, c.rate);
        EXPECT_EQ(header->channels, c.channels);
        EXPECT_EQ(header->frameSize, c.size);
    }
    const Bytes refused[] = {{0xFF, 0xFB, 0x90, 0x04},  // Layer III
                             {0xFF, 0xF5, 0x00, 0xC4},  // free format
                             {0xFF, 0xF5, 0x8C, 0xC4},  // reserved rate
                             {0xFF, 0xED, 0x80, 0xC4},  // reserved version
                             {0xFF, 0xF5, 0x80}};
    for (const Bytes& bytes : refused) EXPECT_FALSE(ParseLayerIIHeader(bytes));
}

// A frame is as long as its header says, whatever its data looks like.
TEST(LayerIIHeader, CutsFramesByTheirLength) {
    Bytes chunk = {0xFF, 0xF5, 0x88, 0xC4};
    chunk.resize(576, 0xFF);
    chunk[100] = 0xF5;
    Append(chunk, chunk);
    chunk.resize(chunk.size() + 10);
    ByteSpan rest = chunk;
    EXPECT_EQ(TakeLayerIIFrame(rest).size(), 576u);
    EXPECT_EQ(TakeLayerIIFrame(rest).size(), 576u);
    EXPECT_TRUE(TakeLayerIIFrame(rest).empty());
}

TEST(AudioChunks, TimesAndHeaders) {
    EXPECT_EQ(SamplesToMs(1024, 44100), 23);
    EXPECT_EQ(SamplesToMs(3 * 1024, 44100), 70);
    EXPECT_EQ(SamplesToMs(-1024, 8000), -128);
    EXPECT_EQ(WithoutWaveHeader(Bytes(44), true).size(), 0u);
    EXPECT_EQ(WithoutWaveHeader(Bytes(45), true).size(), 1u);
    EXPECT_EQ(WithoutWaveHeader(Bytes(10), false).size(), 10u);
}

// Chunks whose WAVE header is all they hold, or that overrun the chunk limit, reach nothing.
TEST(RecordAudio, RefusesChunksItCannotUse) {
    RecordAudio audio(
        {.channels = 1, .sampleRate = 8000, .bits = 8, .codec = AUDIO_CODEC_G711A, .waveHeader = true});
    int frames = 0;
    const AudioFrameSink sink = [&](ByteSpan, int64_t) { return ++frames, 0; };
    EXPECT_EQ(audio.Put(Bytes(44, 0x55), 0, sink), AUDIO_REFUSED);
    EXPECT_EQ(audio.Put(Bytes(10, 0x55), 0, sink), AUDIO_REFUSED);
    EXPECT_EQ(audio.Put(Bytes(2801, 0x55), 0, sink), AUDIO_REFUSED);
    // 2,800 bytes of A-law after the header: enough for frames to come out.
    int64_t ms = 0;
    for (int i = 0; i < 4; ++i, ms += 345) audio.Put(Bytes(2800, 0xD5), ms, sink);
    EXPECT_GT(frames, 0);
}

// Transcoded frames go out as soon as the encoder hands them over, each at the time of its first
// sample as counted from the first chunk's time: one frame's length apart exactly, whatever the
// chunks' sizes, the codec's bits to a sample and the rounding of the chunks' times. The first
// frame is the encoder's delay, which the file cuts off: its time is the first chunk's own.
TEST(RecordAudio, TimesTranscodedFramesByTheirSamplesFromTheFirstChunk) {
    constexpr int64_t kFirstChunkMs = 1'000'015;
    const struct {
        AudioFormatInfo format;
        size_t chunkBytes;
        int bitsPerSample;
    } cases[] = {
        {{.channels = 1, .sampleRate = 8000, .bits = 8, .codec = AUDIO_CODEC_G711A}, 350, 8},
        {{.channels = 1, .sampleRate = 16000, .bits = 8, .codec = AUDIO_CODEC_G711U}, 1000, 8},
        // Three bits a sample: the codes straddle the chunks.
        {{.channels = 1, .sampleRate = 8000, .bits = 3, .codec = AUDIO_CODEC_G726}, 100, 3},
        {{.channels = 1, .sampleRate = 11025, .bits = 16, .codec = AUDIO_CODEC_PCM}, 882, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.codec);
        RecordAudio audio(c.format);
        std::vector<int64_t> written;
        const AudioFrameSink sink = [&](ByteSpan frame, int64_t ms) {
            EXPECT_EQ(ParseAdtsHeader(frame)->frameSize, frame.size());
            written.push_back(ms);
            return 0;
        };
        // A minute of a quiet hum, stamped where its samples lie, in whole milliseconds.
        const uint32_t rate = c.format.sampleRate;
        Bytes chunk(c.chunkBytes);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i % 2 ? 0xD5 : 0x55);
        const int64_t chunkBits = static_cast<int64_t>(c.chunkBytes) * 8;
        for (int64_t bits = 0; bits < int64_t{60} * rate * c.bitsPerSample; bits += chunkBits) {
            const int64_t ms = kFirstChunkMs + bits * 1000 / (int64_t{rate} * c.bitsPerSample);
            const size_t before = written.size();
            const int result = audio.Put(chunk, ms, sink);
            EXPECT_EQ(result, written.size() > before ? AUDIO_WRITTEN : AUDIO_REFUSED);
        }
        EXPECT_EQ(audio.PrimingSamples(), 1024u);
        ASSERT_GT(written.size(), 60u * rate / 1024 - 3);
        for (size_t frame = 0; frame < written.size(); ++frame)
            ASSERT_EQ(written[frame], kFirstChunkMs + SamplesToMs(static_cast<int64_t>(frame) * 1024, rate))
                << frame;
    }
}

}  // namespace
