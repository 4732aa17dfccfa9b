/*
 * Feeds hand-built video frames, audio frames and stream types to CFormatProbe and checks both the
 * news that each call returns and the format that the probe holds afterwards. The two tests of
 * announcements run a table of steps through a single probe, so each row starts from the state the
 * rows before it left, and their order matters. They end with ResetSession, after which a format
 * counts as newly known again. The last test takes a new probe for each case, because there only
 * the verdict on one WAVE header counts.
 */
#include "stream/probe/format_probe.h"

#include <gtest/gtest.h>

#include "stream/probe/sps_fixtures.h"

namespace {

// Sizes are in pixels and must be multiples of 16, since the division drops any remainder and no
// cropping is written: 1280x720 becomes 80 by 45 macroblocks. The slice unit behind the parameter
// set carries no size.
Bytes H264Frame(uint64_t width, uint64_t height) {
    return FrameOf({H264Sps{.widthInMbs = width / 16, .heightInMapUnits = height / 16}.Unit(), {0x65, 0x88}});
}

// H.265 stores the size in pixels, so nothing is divided here. The parameter set stands between a
// VPS and an IDR slice, and the probe has to look past the first unit to find it.
Bytes H265Frame(uint64_t width, uint64_t height) {
    return FrameOf(
        {{0x40, 0x01, 0x0C}, H265Sps{.width = width, .height = height}.Unit(), {0x26, 0x01, 0xAF}});
}

// A start-of-frame segment directly after the picture's start: after the length and the sample
// depth come the height, 0x0090 = 144, and then the width, 0x00B0 = 176. The bytes stop there,
// although the segment length announces more.
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x90, 0x00, 0xB0};

TEST(FormatProbe, AnnouncesTheFirstVideoFormatAndEachChange) {
    // The first row shows that the codec reads H.264 before any size is known. A change of codec
    // alone is a change, as the two rows at 1920x1088 around the H.265 frame show. The frame
    // 100,000 pixels wide gives no news and must leave the last good format in place.
    const struct {
        Bytes frame;
        FormatNews news;
        VideoFormatInfo after;
    } steps[] = {
        {{0, 0, 1, 0x41, 0x9A}, FORMAT_NO_NEWS, {0, 0, VIDEO_CODEC_H264}},
        {H264Frame(1280, 720), FORMAT_VIDEO_KNOWN, {1280, 720, VIDEO_CODEC_H264}},
        {H264Frame(1280, 720), FORMAT_NO_NEWS, {1280, 720, VIDEO_CODEC_H264}},
        {H264Frame(1920, 1088), FORMAT_VIDEO_CHANGED, {1920, 1088, VIDEO_CODEC_H264}},
        {H265Frame(1920, 1088), FORMAT_VIDEO_CHANGED, {1920, 1088, VIDEO_CODEC_H265}},
        {H264Frame(1920, 1088), FORMAT_VIDEO_CHANGED, {1920, 1088, VIDEO_CODEC_H264}},
        {H264Frame(100'000, 1088), FORMAT_NO_NEWS, {1920, 1088, VIDEO_CODEC_H264}},
        // Each JPEG header is news, and none of them tells the codec.
        {kJpeg, FORMAT_VIDEO_KNOWN, {176, 144, VIDEO_CODEC_H264}},
        {kJpeg, FORMAT_VIDEO_KNOWN, {176, 144, VIDEO_CODEC_H264}},
    };
    CFormatProbe probe;
    for (const auto& step : steps) {
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(probe.ProbeVideoFrame(step.frame), step.news) << &step - steps;
        EXPECT_EQ(probe.Video(), step.after) << &step - steps;
    }

    // The player's MJPEG stays when a parameter set of the same size comes.
    probe.SetVideoCodec(VIDEO_CODEC_MJPEG);
    // 176x144 is the size left by the JPEG rows, so only the codec could differ here. With another
    // size this would no longer test that the codec set from outside wins.
    EXPECT_EQ(probe.ProbeVideoFrame(H264Frame(176, 144)), FORMAT_NO_NEWS);
    EXPECT_EQ(probe.Video().codec, VIDEO_CODEC_MJPEG);
    probe.ResetSession();
    EXPECT_FALSE(probe.Video().IsKnown());
    // The reset makes this KNOWN; without it a new size would be reported as CHANGED.
    EXPECT_EQ(probe.ProbeVideoFrame(H265Frame(640, 368)), FORMAT_VIDEO_KNOWN);
}

// Builds the plain 44-byte header with no samples behind it. The RIFF size of 36 is those 44 bytes
// less the first eight. The width of each field written without an explicit type follows from the
// parameter's type, so changing a parameter type would shift all the fields after it.
Bytes WaveHeader(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes header;
    Append(header, AsBytes("RIFF"));
    AppendLittleEndian<uint32_t>(header, 36);
    Append(header, AsBytes("WAVEfmt "));
    AppendLittleEndian<uint32_t>(header, 16);
    AppendLittleEndian(header, tag);
    AppendLittleEndian(header, channels);
    AppendLittleEndian(header, rate);
    // Multiplying first keeps the four-bit formats right: 8,000 * 4 / 8 = 4,000, while 4 / 8 taken
    // first would be 0.
    AppendLittleEndian<uint32_t>(header, rate * bits / 8);
    AppendLittleEndian<uint16_t>(header, 1);
    AppendLittleEndian(header, bits);
    Append(header, AsBytes("data"));
    AppendLittleEndian<uint32_t>(header, 0);
    return header;
}

TEST(FormatProbe, LearnsTheAudioFromHeadersAndTheProgramMap) {
    using Step = std::function<FormatNews(CFormatProbe&)>;
    // Both helpers wrap a call to the probe as a Step, so that one table can mix frames with
    // stream types. The closure holds its own copy of the bytes, because it runs long after the
    // argument is gone.
    const auto frame = [](Bytes bytes) {
        return [bytes](CFormatProbe& probe) { return probe.ProbeAudioFrame(bytes); };
    };
    const auto table = [](TsStreamType type) {
        return [type](CFormatProbe& probe) { return probe.ApplyStreamType(type); };
    };
    // The third byte, 0x6C, holds the rate index in its middle bits, 1011 = 11, which stands for
    // 8,000 Hz. The top two bits of the fourth byte, 0x40, give the one channel.
    const Bytes adts = {0xFF, 0xF1, 0x6C, 0x40, 0x01, 0x7F, 0xFC};  // index 11, one channel
    // Index 3 is 48,000 Hz, and 0x80 gives two channels. It differs from the first header in both,
    // so the row would show it if a later ADTS header replaced a format already known.
    const Bytes adts48kStereo = {0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x7F, 0xFC};
    // Once AAC is known, neither a second ADTS header nor a WAVE header naming AAC alters rate or
    // channels; the latter only sets the waveHeader flag. A WAVE header with another codec does
    // replace the format, and so does a stream type, which clears the flag again.
    // TS_STREAM_WAVE_AUDIO sets the flag and leaves the coding as it was.
    const struct {
        Step step;
        FormatNews news;
        AudioFormatInfo after;
    } steps[] = {
        {frame({1, 2, 3}), FORMAT_NO_NEWS, {0, 0, 0, AUDIO_CODEC_G711A, false}},
        {frame(adts), FORMAT_AUDIO_KNOWN, {1, 8'000, 16, AUDIO_CODEC_AAC, false}},
        {frame(adts48kStereo), FORMAT_NO_NEWS, {1, 8'000, 16, AUDIO_CODEC_AAC, false}},
        {frame(WaveHeader(AUDIO_CODEC_AAC, 2, 16'000, 16)),
         FORMAT_NO_NEWS,
         {1, 8'000, 16, AUDIO_CODEC_AAC, true}},
        {frame(WaveHeader(AUDIO_CODEC_G726, 1, 8'000, 4)),
         FORMAT_AUDIO_CHANGED,
         {1, 8'000, 4, AUDIO_CODEC_G726, true}},
        {frame(WaveHeader(AUDIO_CODEC_IMA_ADPCM, 1, 8'000, 4)),
         FORMAT_AUDIO_CHANGED,
         {1, 8'000, 4, AUDIO_CODEC_IMA_ADPCM, true}},
        {table(TS_STREAM_G711A_8K), FORMAT_AUDIO_CHANGED, {1, 8'000, 16, AUDIO_CODEC_G711A, false}},
        {table(TS_STREAM_G711A_8K), FORMAT_NO_NEWS, {1, 8'000, 16, AUDIO_CODEC_G711A, false}},
        {table(TS_STREAM_G711U_16K), FORMAT_AUDIO_CHANGED, {1, 16'000, 16, AUDIO_CODEC_G711U, false}},
        {table(TS_STREAM_WAVE_AUDIO), FORMAT_NO_NEWS, {1, 16'000, 16, AUDIO_CODEC_G711U, true}},
    };
    CFormatProbe probe;
    for (const auto& step : steps) {
        EXPECT_EQ(step.step(probe), step.news) << &step - steps;
        const AudioFormatInfo& format = probe.Audio();
        // The flag is compared by itself because it can change without news, as in the row of the
        // AAC WAVE header.
        EXPECT_TRUE(format.SameCoding(step.after) && format.waveHeader == step.after.waveHeader)
            << &step - steps;
    }

    // A WAVE header cut short is none; a new session learns afresh and keeps the codec word.
    EXPECT_FALSE(probe.ProbeWaveHeader(ByteSpan(WaveHeader(AUDIO_CODEC_G726, 1, 8'000, 4)).first(43)));
    probe.ResetSession();
    EXPECT_FALSE(probe.Audio().IsKnown());
    // The codec is the one from the last rows of the table. The size of the news below shows that
    // a matching codec word does not make the format known.
    EXPECT_EQ(probe.Audio().codec, AUDIO_CODEC_G711U);
    EXPECT_EQ(probe.ProbeWaveHeader(WaveHeader(AUDIO_CODEC_G711U, 1, 8'000, 8)), FORMAT_AUDIO_KNOWN);
}

// The camera's bytes may name any format; only one that the decoders and the renderer play is taken.
TEST(FormatProbe, TakesFromAWaveHeaderOnlyAFormatThatPlays) {
    // The rate limits are inclusive: 8,000 and 96,000 pass, while 7,999 and 96,001 fail. One and
    // two channels pass, zero and three do not. Each rejected row up to the bit depths spoils one
    // value of an otherwise good G.711 header, so a failure points at a single check.
    const struct {
        uint16_t tag;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        bool taken;
    } cases[] = {
        {AUDIO_CODEC_G711A, 1, 8'000, 8, true},
        {AUDIO_CODEC_AAC, 2, 96'000, 16, true},
        {AUDIO_CODEC_G726, 1, 8'000, 4, true},
        {AUDIO_CODEC_G711A, 1, 1'152'122'998, 8, false},
        {AUDIO_CODEC_G711A, 1, 7'999, 8, false},
        {AUDIO_CODEC_G711A, 1, 96'001, 8, false},
        {AUDIO_CODEC_G711A, 0, 8'000, 8, false},
        {AUDIO_CODEC_G711A, 3, 8'000, 8, false},
        {AUDIO_CODEC_G711A, 65'535, 8'000, 8, false},
        {AUDIO_CODEC_G711A, 1, 8'000, 0, false},
        {AUDIO_CODEC_G711A, 1, 8'000, 33, false},
        {0x55, 1, 8'000, 16, false},  // a format that no decoder reads
        {AUDIO_CODEC_PCM, 1, 8'000, 16, false},
    };
    for (const auto& c : cases) {
        CFormatProbe probe;
        // An empty optional means that no usable header was found, which is different from a
        // header that was taken and brought FORMAT_NO_NEWS.
        const std::optional<FormatNews> news =
            probe.ProbeWaveHeader(WaveHeader(c.tag, c.channels, c.rate, c.bits));
        EXPECT_EQ(news.has_value(), c.taken) << &c - cases;
        // A rejected header must also leave nothing behind in the probe.
        EXPECT_EQ(probe.Audio().IsKnown(), c.taken) << &c - cases;
    }
}

}  // namespace
