#include "mp4/audio/g7_to_aac.h"

#include <gtest/gtest.h>

#include "core/audio_headers.h"
#include "core/strings.h"
#include "ffmpeg_program.h"

namespace {

constexpr int kToneHz = 440;

struct Transcoded {
    Bytes adts;
    size_t frames = 0;
    int64_t firstSample = 0;
    bool failed = false;
};

// Feeds the stream in the camera's 160-byte chunks, through a buffer of the recorder's size.
Transcoded Transcode(G7ToAac& transcoder, ByteSpan stream, size_t chunk = 160) {
    Transcoded result;
    uint8_t out[4000];
    bool first = true;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const AacBatch batch =
            transcoder.Encode(stream.subspan(at, std::min(chunk, stream.size() - at)), out);
        result.failed |= batch.result != TRANSCODE_OK;
        if (batch.frames > 0 && first) result.firstSample = batch.firstSample;
        first &= batch.frames == 0;
        Append(result.adts, {out, batch.bytes});
        result.frames += batch.frames;
    }
    return result;
}

TEST(G7ToAac, EachCameraCodecBecomesAacThatHoldsTheTone) {
    const struct {
        const char* name;
        G7ToAacParam parameters;
        const char* encode;  // how ffmpeg makes the camera's stream from the tone; empty: PCM
    } cases[] = {
        {"A-law", {G7_CODEC_G711A, 1, 8000, 16, 0}, "-f alaw"},
        {"mu-law", {G7_CODEC_G711U, 1, 8000, 16, 0}, "-f mulaw"},
        {"G.726 16k", {G7_CODEC_G726, 1, 8000, 16, 2}, "-b:a 16k -f g726"},
        {"G.726 24k", {G7_CODEC_G726, 1, 8000, 16, 3}, "-b:a 24k -f g726"},
        {"G.726 32k", {G7_CODEC_G726, 1, 8000, 16, 4}, "-b:a 32k -f g726"},
        {"PCM 16k", {G7_CODEC_PCM, 1, 16000, 16, 0}, ""},
        {"PCM 44.1k stereo", {G7_CODEC_PCM, 2, 44100, 16, 0}, ""},
        // What the recorder hands over for IMA ADPCM: the camera's blocks decoded to PCM.
        {"IMA ADPCM",
         {G7_CODEC_PCM, 1, 16000, 16, 0},
         "-c:a adpcm_ima_wav -f wav - | ffmpeg -v error -i - -f s16le"},
    };
    constexpr double kSeconds = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rate = c.parameters.sampleRate;
        const int channels = c.parameters.channels;
        const Bytes tone = ToneS16(kToneHz, rate, kSeconds, channels);
        const Bytes stream =
            *c.encode ? RunFfmpeg(Format("-f s16le -ar %d -ac %d -i {in} %s", rate, channels, c.encode), tone)
                      : tone;
        ASSERT_GT(stream.size(), 0u);

        auto transcoder = G7ToAac::Create(c.parameters);
        ASSERT_NE(transcoder, nullptr);
        const Transcoded aac = Transcode(*transcoder, stream);
        EXPECT_FALSE(aac.failed);

        // Every frame is whole, LC, MPEG-2, at the stream's rate and channels.
        ByteSpan rest = aac.adts;
        size_t frames = 0;
        for (ByteSpan frame; !(frame = TakeAdtsFrame(rest)).empty(); ++frames) {
            const AdtsHeader header = ParseAdtsHeader(frame).value();
            ASSERT_EQ(header.objectType, 2);
            ASSERT_EQ(frame[1] & 0x08, 0x08);
            ASSERT_EQ(header.sampleRate, static_cast<uint32_t>(rate));
            ASSERT_EQ(header.channels, channels);
        }
        EXPECT_TRUE(rest.empty());
        EXPECT_EQ(frames, aac.frames);
        EXPECT_EQ(aac.firstSample, -transcoder->SamplesPerFrame());

        // All but the frame still gathering and the ones the encoder holds come out.
        const double inputSamples = static_cast<double>(tone.size()) / (2 * channels);
        EXPECT_NEAR(static_cast<double>(aac.frames) * transcoder->SamplesPerFrame() + aac.firstSample,
                    inputSamples, 3 * transcoder->SamplesPerFrame());

        const Bytes pcm = RunFfmpeg(Format("-f aac -i {in} -f s16le -ac %d", channels), aac.adts);
        const double seconds = static_cast<double>(pcm.size()) / (2 * channels) / rate;
        EXPECT_NEAR(seconds, kSeconds, 0.3);
        EXPECT_NEAR(PitchOf(pcm, rate, channels), kToneHz, 2);
    }
}

TEST(G7ToAac, ChunksWaitAndFramesComeAsTheyFill) {
    auto transcoder = G7ToAac::Create({G7_CODEC_G711A, 1, 8000, 16, 0});
    ASSERT_NE(transcoder, nullptr);
    uint8_t out[4000];
    // 100 bytes make no chunk; 1,024 bytes fill a frame, but it is encoded with the chunk after.
    EXPECT_EQ(transcoder->Encode(Bytes(100, 0xD5), out).bytes, 0u);
    const Bytes stream = RunFfmpeg("-f lavfi -i sine=440:r=8000:d=2 -f alaw");
    size_t calls = 0;
    size_t frames = 0;
    for (size_t at = 60; frames == 0 && at + 160 <= stream.size(); at += 160, ++calls)
        frames = transcoder->Encode(ByteSpan(stream).subspan(at, 160), out).frames;
    EXPECT_GT(frames, 0u);
    EXPECT_LE(calls, 14u);  // the encoder holds one frame back

    // Nothing is written beyond the caller's buffer: what does not fit waits.
    size_t handed = 0;
    for (size_t at = 0; at + 1600 <= stream.size(); at += 1600) {
        const AacBatch batch = transcoder->Encode(ByteSpan(stream).subspan(at, 1600), std::span(out, 8));
        EXPECT_EQ(batch.bytes, 0u);
    }
    const AacBatch rest = transcoder->Encode({}, out);
    handed += rest.frames;
    EXPECT_GT(handed, 5u);

    EXPECT_EQ(transcoder->Encode(Bytes(G7ToAac::kAccumulatorSize + 1), out).result, TRANSCODE_INPUT_DROPPED);
    EXPECT_EQ(G7ToAac::Create({7, 1, 8000, 16, 0}), nullptr);
    EXPECT_EQ(G7ToAac::Create({G7_CODEC_G711A, 1, 12345, 16, 0}), nullptr);
}

}  // namespace
