#include "mp4/audio/g726.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/strings.h"
#include "ffmpeg_program.h"

namespace {

// Signals that reach every level of the quantisers, the predictor and the speed control.
const char* const kSignals[] = {
    "sine=500:r=8000:d=2",
    "anoisesrc=r=8000:d=2:a=0.25:c=pink:seed=7",
    "'aevalsrc=0.5*sin(2*PI*(300+1200*t)*t)*lt(mod(t\\,0.5)\\,0.3):s=8000:d=2'",
};

// What two decoders of one stream, or an encoder and a decoder, must reach. FFmpeg's coder leaks
// the zero coefficients at 40 kbit/s as fast as at the other rates, where G.726 halves the leak; at
// that rate the two drift apart, so only the pitch is compared with FFmpeg there.
struct Agreement {
    int rate;
    double withFfmpeg;  // dB between FFmpeg's decoding and ours
    double ownCoding;   // dB against the signal of our decoding of our encoding
};
constexpr Agreement kAgreements[] = {{16000, 22, 10}, {24000, 24, 17}, {32000, 28, 23}, {40000, 0, 25}};

std::vector<int16_t> Samples(ByteSpan pcm) {
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = ReadLittleEndian<int16_t>(pcm, 2 * i);
    return samples;
}

Bytes Decode(int bitRate, ByteSpan codes) {
    G726State state;
    g726_init_state(&state, bitRate);
    std::vector<int16_t> out(codes.size() * 4);
    out.resize(g726_decode(&state, out, codes));
    Bytes pcm;
    for (const int16_t sample : out) AppendLittleEndian(pcm, sample);
    return pcm;
}

Bytes FfmpegDecode(int rate, ByteSpan codes) {
    return RunFfmpeg(Format("-f g726 -code_size %d -i {in} -f s16le", rate / 8000), codes);
}

void ExpectAgreement(const Agreement& a, ByteSpan source, ByteSpan ours, ByteSpan ffmpegs, bool isTone) {
    ASSERT_EQ(ours.size(), ffmpegs.size());
    if (a.withFfmpeg > 0) {
        EXPECT_GT(SnrDb(ffmpegs, ours), a.withFfmpeg);
        EXPECT_GT(SnrDb(source, ours), SnrDb(source, ffmpegs) - 5);
    }
    if (isTone) {
        EXPECT_NEAR(PitchOf(ours, 8000), 500, 1);
        EXPECT_NEAR(PitchOf(ffmpegs, 8000), 500, 1);
    }
}

std::vector<int> g_codes;
int16_t RecordCode(G726State*, int code) {
    g_codes.push_back(code);
    return 0;
}

TEST(G726, InitialisesTheFourRatesOnly) {
    G726State state;
    for (const int rate : {0, 8000, 20000, 32001, 48000}) EXPECT_EQ(g726_init_state(&state, rate), nullptr);
    for (const Agreement& a : kAgreements) {
        ASSERT_EQ(g726_init_state(&state, a.rate), &state);
        EXPECT_EQ(state.bitsPerCode, a.rate / 8000);
        EXPECT_EQ(state.yl, 34816);
        EXPECT_EQ(state.dq[5], 32);
    }
}

TEST(G726, UnpacksCodesMostSignificantBitFirstAndCarriesSpareBits) {
    G726State state;
    g726_init_state(&state, 16000);
    state.decodeSample = RecordCode;
    int16_t out[1280];
    g_codes.clear();
    EXPECT_EQ(g726_decode(&state, out, Bytes{0xE4}), 4);
    EXPECT_EQ(g_codes, (std::vector<int>{3, 2, 1, 0}));

    const struct {
        int rate;
        std::vector<int> samples;  // of successive 160-byte chunks
    } cases[] = {{16000, {640, 640}}, {24000, {426, 427, 427, 426}}, {32000, {320}}, {40000, {256}}};
    const Bytes chunk(160, 0x5A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        g726_init_state(&state, c.rate);
        for (const int samples : c.samples) EXPECT_EQ(g726_decode(&state, out, chunk), samples);
    }

    // An empty call keeps the spare bits; a full output stops the reading.
    g726_init_state(&state, 24000);
    state.decodeSample = RecordCode;
    g_codes.clear();
    EXPECT_EQ(g726_decode(&state, out, Bytes{0b101'110'01}), 2);
    EXPECT_EQ(g726_decode(&state, out, {}), 0);
    EXPECT_EQ(g726_decode(&state, std::span(out, 1), Bytes{0b1'011'111'0, 0xFF}), 1);
    EXPECT_EQ(g_codes, (std::vector<int>{5, 6, 3}));
}

// One code from the reset state, worked by hand through G.726's update of the zero coefficients:
// each leaks by its own arithmetic shift (2^-8, at 40 kbit/s 2^-9), and gains 128 when the
// quantised difference is not zero, with the sign of the product of its sign and that of the
// difference it weighs (all positive after the reset). Code 0 is a zero difference at all rates
// but 16 kbit/s, where it is +3; code 16 at 40 kbit/s is -47.
TEST(G726, AdaptsTheZeroCoefficientsAsTheRecommendationWorksThem) {
    using Zeros = std::array<int16_t, 6>;
    constexpr Zeros kBefore = {16384, -16384, 1000, -1000, 511, -512};
    const struct {
        int rate;
        int code;
        Zeros after;
    } cases[] = {
        {16000, 0, {16448, -16192, 1125, -868, 638, -382}},
        {24000, 0, {16320, -16320, 997, -996, 510, -510}},
        {32000, 0, {16320, -16320, 997, -996, 510, -510}},
        {40000, 0, {16352, -16352, 999, -998, 511, -511}},
        {40000, 16, {16224, -16480, 871, -1126, 383, -639}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("%d kbit/s, code %d", c.rate / 1000, c.code));
        G726State state;
        g726_init_state(&state, c.rate);
        std::ranges::copy(kBefore, state.b);
        state.decodeSample(&state, c.code);
        EXPECT_EQ(std::to_array(state.b), c.after);
    }
}

TEST(G726, DecodesFfmpegsStreamsAsFfmpegDoes) {
    for (const Agreement& a : kAgreements) {
        for (const char* signal : kSignals) {
            SCOPED_TRACE(Format("%d %s", a.rate, signal));
            const Bytes source = RunFfmpeg(Format("-f lavfi -i %s -f s16le", signal));
            const Bytes codes =
                RunFfmpeg(Format("-f s16le -ar 8000 -i {in} -b:a %d -f g726", a.rate), source);
            ASSERT_EQ(codes.size(), source.size() / 16 * (a.rate / 8000));
            ExpectAgreement(a, source, Decode(a.rate, codes), FfmpegDecode(a.rate, codes),
                            signal == kSignals[0]);
        }
    }
}

TEST(G726, EncodesWhatFfmpegDecodes) {
    for (const Agreement& a : kAgreements) {
        for (const char* signal : kSignals) {
            SCOPED_TRACE(Format("%d %s", a.rate, signal));
            const Bytes source = RunFfmpeg(Format("-f lavfi -i %s -f s16le", signal));
            std::vector<int16_t> samples = Samples(source);
            for (int16_t& sample : samples) sample = static_cast<int16_t>(sample >> 2);

            G726State state;
            g726_init_state(&state, a.rate);
            Bytes codes(samples.size());
            // In pieces, so that codes cross the calls' borders.
            size_t done = 0;
            for (size_t at = 0; at < samples.size(); at += 333) {
                const auto piece = std::span(samples).subspan(at, std::min<size_t>(333, samples.size() - at));
                done += g726_encode(&state, std::span(codes).subspan(done), piece);
            }
            codes.resize(done);
            ASSERT_EQ(codes.size(), samples.size() * (a.rate / 8000) / 8);
            const Bytes ours = Decode(a.rate, codes);
            EXPECT_GT(SnrDb(source, ours), a.ownCoding);
            ExpectAgreement(a, source, ours, FfmpegDecode(a.rate, codes), signal == kSignals[0]);
        }
    }
}

}  // namespace
