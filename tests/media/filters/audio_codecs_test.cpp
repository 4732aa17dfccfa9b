/*
 * Checks the audio decoder and the G.711 encoder against streams that the ffmpeg program makes of
 * a sine tone while the tests run. EncodeTone supplies the encoded bytes, the decoder turns them
 * into PCM, and PitchOf measures the tone in it, so a wrong rate, channel count or code size shows
 * as a wrong length or pitch. The encoder is held to ffmpeg's own output byte for byte.
 */
#include "media/filters/audio_codecs.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/strings.h"

namespace {

constexpr int kToneHz = 500;

// One second of the tone, as the ffmpeg program encodes it with these options.
Bytes EncodeTone(uint32_t rate, const char* options) {
    const std::string command =
        Format("ffmpeg -v error -f lavfi -i sine=%d:r=%u:d=1 %s -", kToneHz, rate, options);
    const UniqueHandle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    // A cap far above the 16,000 bytes of the raw 8 kHz tone. The resize cuts it to what arrived,
    // so an ffmpeg that fails at once leaves an empty result.
    Bytes bytes(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), pipe.Get()));
    return bytes;
}

// Of the first channel, counted over half a second that leaves out the codec's start.
int PitchOf(ByteSpan pcm, const PcmFormat& format) {
    const auto sample = [&](size_t i) { return ReadLittleEndian<int16_t>(pcm, i * format.BlockSize()); };
    int rises = 0;
    for (size_t i = format.sampleRate / 4; i < format.sampleRate * 3 / 4; ++i)
        rises += sample(i) < 0 && sample(i + 1) >= 0;
    // A tone rises through zero once a period: 250 rises in half a second make 500 Hz. The result
    // moves in steps of 2.
    return 2 * rises;
}

// Each frame holds a whole second, and so many ADTS frames or ADPCM blocks.
TEST(AudioDecoder, DecodesAllOfAFrameAtTheRightPitch) {
    // The 4 and 3 bits of the first G.726 rows are 32k and 24k over 8000 samples a second; the row
    // that says 16 bits must still decode as 4-bit codes.
    const struct {
        AudioFormatInfo stream;
        const char* options;
        PcmFormat output;
    } cases[] = {
        {{1, 8000, 8, AUDIO_CODEC_G711A, false}, "-f alaw", {1, 8000}},
        {{2, 16000, 8, AUDIO_CODEC_G711U, true}, "-ac 2 -f mulaw", {2, 16000}},
        {{1, 8000, 4, AUDIO_CODEC_G726, true}, "-b:a 32k -f g726", {1, 8000}},
        {{1, 8000, 3, AUDIO_CODEC_G726, true}, "-b:a 24k -f g726", {1, 8000}},
        {{1, 8000, 16, AUDIO_CODEC_G726, true}, "-b:a 32k -f g726", {1, 8000}},
        {{1, 16000, 4, AUDIO_CODEC_IMA_ADPCM, true}, "-c adpcm_ima_wav -map 0 -f data", {1, 16000}},
        {{2, 8000, 4, AUDIO_CODEC_IMA_ADPCM, true}, "-ac 2 -c adpcm_ima_wav -map 0 -f data", {2, 8000}},
        {{2, 44100, 16, AUDIO_CODEC_AAC, false}, "-ac 2 -f adts", {2, 44100}},
        {{2, 32000, 16, AUDIO_CODEC_MPEG, false}, "-ac 2 -f mp2", {1, 16000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // These bytes are no valid header, so the decoder has to pass over them by length alone.
        Bytes frame(c.stream.waveHeader ? kWaveHeaderSize : 0, 'R');
        Append(frame, EncodeTone(c.stream.sampleRate, c.options));
        AudioDecoder decoder(c.stream.codec, c.stream);
        const Bytes pcm = decoder.Decode(frame, c.output);
        const size_t samples = pcm.size() / c.output.BlockSize();
        ASSERT_NEAR(samples, c.output.sampleRate, 2048);
        EXPECT_NEAR(PitchOf(pcm, c.output), kToneHz, 4);
    }
}

TEST(AudioDecoder, ABadFrameCostsOnlyItself) {
    const PcmFormat mono{1, 8000};
    AudioDecoder muLaw(AUDIO_CODEC_G711U, {1, 8000, 8, AUDIO_CODEC_G711U, true});
    for (const size_t size : {0, 43, 44}) EXPECT_TRUE(muLaw.Decode(Bytes(size), mono).empty());
    // 364 bytes less a header of 44 leave 320 codes, each of which becomes a 16-bit sample: 640
    // bytes.
    EXPECT_EQ(muLaw.Decode(Bytes(364), mono).size(), 640u);

    AudioDecoder aac(AUDIO_CODEC_AAC, {});
    const Bytes good = EncodeTone(8000, "-f adts");
    EXPECT_TRUE(aac.Decode(Bytes(100, 0xA5), mono).empty());
    aac.Decode(ByteSpan(good).first(good.size() / 2), mono);
    // One second of mono at 8000 Hz is 16,000 bytes; neither the garbage nor the half stream
    // before may cost any of it.
    EXPECT_GE(aac.Decode(good, mono).size(), 16000u);

    // A rate that no renderer plays would make hundreds of megabytes of one frame: it makes nothing.
    ByteSpan rest = good;
    EXPECT_TRUE(aac.Decode(TakeAdtsFrame(rest), {1, 1'152'122'998}).empty());
    EXPECT_GE(aac.Decode(good, mono).size(), 16000u);

    AudioDecoder unopened(AUDIO_CODEC_G711A, {.channels = 0});
    EXPECT_TRUE(unopened.Decode(Bytes(364), mono).empty());
}

TEST(G711Encoder, BuffersOfAnySizeGiveWholeFramesAndLoseNothing) {
    const Bytes pcm = EncodeTone(8000, "-f s16le");
    for (const auto& [codec, options] :
         {std::pair{AUDIO_CODEC_G711A, "-f alaw"}, {AUDIO_CODEC_G711U, "-f mulaw"}}) {
        G711Encoder encoder(codec, 8000);
        Bytes codes;
        ByteSpan rest = pcm;
        // The sizes add up to the 16,000 bytes of the tone. The odd ones split a sample between
        // two calls, so the encoder must keep the lone byte for the next.
        for (const size_t size : {0, 1, 1022, 1, 1024, 333, 9000, 4619}) {
            const Bytes frames = encoder.Encode(rest.first(size)).value();
            EXPECT_EQ(frames.size() % G711Encoder::kFrameSamples, 0u);
            Append(codes, frames);
            rest = rest.subspan(size);
        }
        Bytes expected = EncodeTone(8000, options);
        // The 8000 samples do not fill a sixteenth frame, and the encoder holds the remainder
        // back.
        expected.resize(15 * G711Encoder::kFrameSamples);
        EXPECT_EQ(codes, expected);
    }
}

}  // namespace
