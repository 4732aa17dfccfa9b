/*
 * Codes speech with G.726 ADPCM at 16, 24, 32 and 40 kbit/s. For each sample the state yields an
 * estimate of the signal and a step size; the encoder quantises the difference from the estimate,
 * the decoder rebuilds it, and both then run the same Step, which adapts the state for the next
 * sample. g726_init_state picks the pair of sample functions for the rate, and the two buffer
 * functions pack codes into bytes and unpack them, most significant bit first, carrying odd bits
 * in the state from call to call.
 */
#include "mp4/audio/g726.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// The quantiser of one rate, by the magnitude |I| of a code. Logarithms have 7 fractional bits,
// the step-size multipliers 4.
struct RateTables {
    int bits;
    std::span<const int16_t> decisions;  // |I| is the number of levels at or below log|d| - y
    std::span<const int16_t> levels;     // log of the reconstructed difference
    std::span<const int16_t> weights;    // W, the step-size multiplier
    std::span<const uint8_t> speeds;     // F, the input of the speed control
    bool zeroCode;                       // whether a positive |I| = 0 may be sent as the all-zero code
};

constexpr std::array<int16_t, 1> kDecisions16 = {261};
constexpr std::array<int16_t, 2> kLevels16 = {116, 365};
constexpr std::array<int16_t, 2> kWeights16 = {-22, 439};
constexpr std::array<uint8_t, 2> kSpeeds16 = {0, 7};

constexpr std::array<int16_t, 3> kDecisions24 = {8, 218, 331};
// A level of -2048 stays below zero even with the largest step added (5120 >> 2 = 1280), so
// Antilog turns it into a difference of 0.
constexpr std::array<int16_t, 4> kLevels24 = {-2048, 135, 273, 373};
constexpr std::array<int16_t, 4> kWeights24 = {-4, 30, 137, 582};
constexpr std::array<uint8_t, 4> kSpeeds24 = {0, 1, 2, 7};

constexpr std::array<int16_t, 7> kDecisions32 = {-124, 80, 178, 246, 300, 349, 400};
constexpr std::array<int16_t, 8> kLevels32 = {-2048, 4, 135, 213, 273, 323, 373, 425};
constexpr std::array<int16_t, 8> kWeights32 = {-12, 18, 41, 64, 112, 198, 355, 1122};
constexpr std::array<uint8_t, 8> kSpeeds32 = {0, 0, 0, 1, 1, 1, 3, 7};

constexpr std::array<int16_t, 15> kDecisions40 = {-122, -16, 68,  139, 198, 250, 298, 339,
                                                  378,  413, 445, 475, 502, 528, 553};
constexpr std::array<int16_t, 16> kLevels40 = {-2048, -66, 28,  104, 169, 224, 274, 318,
                                               358,   395, 429, 459, 488, 514, 539, 566};
constexpr std::array<int16_t, 16> kWeights40 = {14,  14,  24,  39,  40,  41,  58,  100,
                                                141, 179, 219, 280, 358, 440, 529, 696};
constexpr std::array<uint8_t, 16> kSpeeds40 = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6};

// Each list of decisions is one shorter than the lists beside it, so a count of decisions met is
// always a valid index into them.
constexpr RateTables kRate16{2, kDecisions16, kLevels16, kWeights16, kSpeeds16, true};
constexpr RateTables kRate24{3, kDecisions24, kLevels24, kWeights24, kSpeeds24, false};
constexpr RateTables kRate32{4, kDecisions32, kLevels32, kWeights32, kSpeeds32, false};
constexpr RateTables kRate40{5, kDecisions40, kLevels40, kWeights40, kSpeeds40, false};

// The registers are 16 bits wide and wrap.
int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

// The 11-bit floating format of the predictor's history: sign, 4-bit exponent, 6-bit mantissa.
int16_t ToFloat(bool negative, int magnitude) {
    magnitude &= 0x7FFF;
    const int exponent = std::bit_width(static_cast<unsigned>(magnitude));
    // The mantissa of a nonzero value has its top bit set: 100 has 7 bits, so the exponent is 7
    // and the mantissa 6400 >> 7 = 50, stored as 7 << 6 | 50 = 498. Zero keeps mantissa 32 with
    // exponent 0, the value the history starts with.
    const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;
    return static_cast<int16_t>((negative ? 1 << 10 : 0) | exponent << 6 | mantissa);
}

// A predictor coefficient times a value of the history.
int Multiply(int16_t coefficient, int16_t value) {
    const bool coefficientNegative = coefficient < 0;
    // The shift rounds down before the sign is taken off, so -5 gives magnitude 2 while 5 gives 1.
    const int coefficientMagnitude = coefficientNegative ? -(coefficient >> 2) & 0x1FFF : coefficient >> 2;
    const int coefficientExponent = std::bit_width(static_cast<unsigned>(coefficientMagnitude));
    const int coefficientMantissa =
        coefficientMagnitude == 0 ? 32 : (coefficientMagnitude << 6) >> coefficientExponent;

    const bool valueNegative = (value >> 10 & 1) != 0;
    const int exponent = (value >> 6 & 15) + coefficientExponent;
    // The 48 is a rounding term. A coefficient of 16384, which stands for 1, has exponent 13 and
    // mantissa 32; with the stored 498 for 100, this gives (50 * 32 + 48) >> 4 = 103 and then
    // 13184 >> 6 = 206. Products thus come out doubled, and Predict halves the sums.
    const int mantissa = ((value & 63) * coefficientMantissa + 48) >> 4;
    const int magnitude =
        exponent <= 26 ? (mantissa << 7) >> (26 - exponent) : (mantissa << 7 << (exponent - 26)) & 0x7FFF;
    return valueNegative != coefficientNegative ? -magnitude : magnitude;
}

struct Estimate {
    int signal;  // from poles and zeros
    int zeros;   // from the zeros alone
};

Estimate Predict(const G726State& state) {
    int zeros = 0;
    // Wraps after each addition, as a 16-bit accumulator does.
    for (int i = 0; i < 6; ++i) zeros = Wrap16(zeros + Multiply(state.b[i], state.dq[i]));
    const int signal = Wrap16(zeros + Multiply(state.a[1], state.sr[1]) + Multiply(state.a[0], state.sr[0]));
    return {signal >> 1, zeros >> 1};
}

// The step size, mixed from the fast and the slow factor by the speed control.
int StepSize(const G726State& state) {
    // yl has six more fractional bits than yu. The starting values 34816 and 544 therefore mean
    // the same step, since 34816 >> 6 = 544.
    const int slow = state.yl >> 6;
    // From 256 upwards the fast factor counts fully; at 128 the weight is 32 of 64, an even mix.
    const int weight = state.ap >= 256 ? 64 : state.ap >> 2;
    const int difference = state.yu - slow;
    // Shifting the absolute value rounds the mix towards zero for both signs.
    const int mixed = std::abs(difference) * weight >> 6;
    return slow + (difference < 0 ? -mixed : mixed);
}

// The magnitude of the quantised difference, from its logarithm and the step size.
int Antilog(int level, int step) {
    // The step has 9 fractional bits and the level 7, hence the shift. Level 273 with step 544
    // gives 273 + 136 = 409: exponent 3, fraction 25, and (153 << 7) >> 11 = 9. The largest sum,
    // 566 + 1280 = 1846, has exponent 14, so the shift below never turns negative.
    const int logarithm = level + (step >> 2);
    if (logarithm < 0) return 0;
    const int exponent = logarithm >> 7 & 15;
    const int mantissa = 128 + (logarithm & 127);
    return (mantissa << 7) >> (14 - exponent);
}

// The state update that follows every code, the same in encoder and decoder.
void Adapt(G726State& s, const RateTables& rate, int step, int magnitudeIndex, bool dqNegative,
           int dqMagnitude, int reconstructed, int partial) {
    // A transition away from a tone (a modem's, say) resets the predictor.
    const int slowInteger = s.yl >> 15;
    const int slowFraction = s.yl >> 10 & 31;
    // Undoes the logarithm of the slow factor roughly. The starting yl of 34816 has integer 1 and
    // fraction 2, so the threshold is 34 << 1 = 68.
    const int threshold = slowInteger > 9 ? 31 << 10 : (32 + slowFraction) << slowInteger;
    // Compares with three quarters of the threshold, 51 for a threshold of 68. It must use yl and
    // td as the previous sample left them, so it comes before their updates.
    const bool transition = s.td != 0 && dqMagnitude > (threshold + (threshold >> 1)) >> 1;

    // Moves the step 1/32 of the way to the weight's target, within fixed bounds: from 544 with
    // weight 1122 it becomes 544 + (35360 >> 5) = 1649.
    const int fast = std::clamp(step + (((rate.weights[magnitudeIndex] << 5) - step) >> 5), 544, 5120);
    // The slow factor follows the fast one by 1/64 a sample: 34816 + 1649 - 544 = 35921.
    s.yl = s.yl + fast + (-s.yl >> 6);
    s.yu = static_cast<int16_t>(fast);

    const bool partialNegative = partial < 0;
    const bool partialZero = partial == 0;
    int a2 = s.a[1] - (s.a[1] >> 7);
    // A partial signal of zero has no sign to compare, so the pole coefficients only leak.
    if (!partialZero) {
        // Bounds the first coefficient's share in the second one's update; a[0] must still hold
        // its old value here.
        const int f = std::clamp<int>(s.a[0], -8191, 8191) * 4;
        a2 += ((partialNegative != (s.pk[1] != 0) ? -16384 : 16384) +
               (partialNegative != (s.pk[0] != 0) ? f : -f)) >>
              7;
    }
    a2 = std::clamp(a2, -12288, 12288);
    int a1 = s.a[0] - (s.a[0] >> 8);
    if (!partialZero) a1 += partialNegative == (s.pk[0] != 0) ? 192 : -192;
    // The bound uses the new a2, so a2 has to be finished first. It keeps the pole filter stable:
    // a2 = 12288 leaves a1 only 3072 either way.
    const int a1Limit = 15360 - a2;
    a1 = std::clamp(a1, -a1Limit, a1Limit);

    // G.726 lets the zero coefficients of its 40 kbit/s coder leak half as fast as at the other rates.
    const int zeroLeak = rate.bits == 5 ? 9 : 8;
    for (int i = 0; i < 6; ++i) {
        int b = s.b[i] - (s.b[i] >> zeroLeak);
        // Each coefficient grows when the new difference and the one it belongs to have the same
        // sign, and shrinks otherwise. The history must therefore not be shifted before this loop.
        if (dqMagnitude != 0) b += dqNegative == ((s.dq[i] >> 10 & 1) != 0) ? 128 : -128;
        s.b[i] = transition ? 0 : Wrap16(b);
    }
    s.a[0] = transition ? 0 : static_cast<int16_t>(a1);
    s.a[1] = transition ? 0 : static_cast<int16_t>(a2);

    // Copies from the back because the ranges overlap; the oldest difference falls out.
    std::copy_backward(s.dq, s.dq + 5, s.dq + 6);
    s.dq[0] = ToFloat(dqNegative, dqMagnitude);
    s.sr[1] = s.sr[0];
    s.sr[0] = ToFloat(reconstructed < 0, std::abs(reconstructed));
    s.pk[1] = s.pk[0];
    s.pk[0] = partialNegative;

    // Judged on the computed a2, not on the stored one, which a transition has just set to zero.
    const bool tone = a2 < -11776;
    s.td = !transition && tone;

    const int speed = rate.speeds[magnitudeIndex];
    // dms is the short average, 1/32 a sample, and dml the long one, 1/128. The long one is kept
    // at four times the scale, which the shift by 2 in the comparison below makes up for.
    s.dms = Wrap16(s.dms + (((speed << 9) - s.dms) >> 5));
    s.dml = Wrap16(s.dml + (((speed << 11) - s.dml) >> 7));
    const bool fastChanging = step < 1536 || tone || std::abs((s.dms << 2) - s.dml) >= s.dml >> 3;
    // Heads for 512 while the signal changes fast and for 0 while it is steady, by 1/16 a sample.
    // A transition sets 256 at once, which gives the fast factor full weight in the next StepSize.
    s.ap = transition ? 256 : Wrap16(s.ap + (((fastChanging ? 512 : 0) - s.ap) >> 4));
}

// Reconstructs the signal from one code and adapts; the result is the reconstructed signal.
int Step(G726State& s, const RateTables& rate, const Estimate& estimate, int step, int code) {
    const int mask = (1 << rate.bits) - 1;
    const bool negative = (code >> (rate.bits - 1) & 1) != 0;
    // Negative codes are the complement of positive ones: with 4 bits, 13 is negative and has
    // magnitude 15 - 13 = 2.
    const int magnitudeIndex = negative ? mask - code : code;
    const int dqMagnitude = Antilog(rate.levels[magnitudeIndex], step);
    const int dq = negative ? -dqMagnitude : dqMagnitude;
    const int reconstructed = Wrap16(estimate.signal + dq);
    // The partial signal leaves out the poles' share; its sign drives their adaptation.
    Adapt(s, rate, step, magnitudeIndex, negative, dqMagnitude, reconstructed, Wrap16(estimate.zeros + dq));
    return reconstructed;
}

int16_t DecodeSample(G726State* state, const RateTables& rate, int code) {
    // The estimate and the step must be taken before Step, which changes the state that they come
    // from.
    const Estimate estimate = Predict(*state);
    const int step = StepSize(*state);
    const int reconstructed = Step(*state, rate, estimate, step, code & ((1 << rate.bits) - 1));
    // The 14-bit signal, brought to the 16-bit range.
    return static_cast<int16_t>(std::clamp(reconstructed * 4, -32768, 32767));
}

int EncodeSample(G726State* state, const RateTables& rate, int sample) {
    const Estimate estimate = Predict(*state);
    const int step = StepSize(*state);
    // Input is expected in 14 bits and is clipped to that, whereas DecodeSample returns the 16-bit
    // range.
    const int difference = Wrap16(std::clamp(sample, -8192, 8191) - estimate.signal);

    const int magnitude = std::abs(difference) & 0x7FFF;
    const int exponent = magnitude > 1 ? std::bit_width(static_cast<unsigned>(magnitude)) - 1 : 0;
    // Base-2 logarithm with a linear fraction, less the step. A difference of 10 with step 544
    // gives 384 + 32 - 136 = 280, which meets four of the 32 kbit/s decisions: the code is 4, or
    // 15 - 4 = 11 for -10.
    const int logarithm = (exponent << 7) + (((magnitude << 7) >> exponent) & 127) - (step >> 2);
    const int magnitudeIndex = static_cast<int>(
        std::ranges::count_if(rate.decisions, [&](int level) { return level <= logarithm; }));

    const int mask = (1 << rate.bits) - 1;
    int code = magnitudeIndex;
    // Only the lowest rate has no zero level; elsewhere a small positive difference goes out as the
    // negative zero, so that no code is all zeros.
    if (difference < 0)
        code = mask - magnitudeIndex;
    else if (magnitudeIndex == 0 && !rate.zeroCode)
        code = mask;
    // The encoder rebuilds the signal from its own code, as the decoder will, so that both states
    // stay equal.
    Step(*state, rate, estimate, step, code);
    return code;
}

}  // namespace

int16_t g726_decode_sample16(G726State* state, int code) { return DecodeSample(state, kRate16, code); }
int16_t g726_decode_sample24(G726State* state, int code) { return DecodeSample(state, kRate24, code); }
int16_t g726_decode_sample32(G726State* state, int code) { return DecodeSample(state, kRate32, code); }
int16_t g726_decode_sample40(G726State* state, int code) { return DecodeSample(state, kRate40, code); }

int g726_encode_sample16(G726State* state, int sample) { return EncodeSample(state, kRate16, sample); }
int g726_encode_sample24(G726State* state, int sample) { return EncodeSample(state, kRate24, sample); }
int g726_encode_sample32(G726State* state, int sample) { return EncodeSample(state, kRate32, sample); }
int g726_encode_sample40(G726State* state, int sample) { return EncodeSample(state, kRate40, sample); }

G726State* g726_init_state(G726State* state, int bitRate) {
    struct Coders {
        int bitRate;
        int bits;
        G726SampleEncoder encode;
        G726SampleDecoder decode;
    };
    static constexpr Coders kCoders[] = {
        {16000, 2, g726_encode_sample16, g726_decode_sample16},
        {24000, 3, g726_encode_sample24, g726_decode_sample24},
        {32000, 4, g726_encode_sample32, g726_decode_sample32},
        {40000, 5, g726_encode_sample40, g726_decode_sample40},
    };
    const auto coders = std::ranges::find(kCoders, bitRate, &Coders::bitRate);
    // A null state or a rate that is not in the table gives null and writes nothing.
    if (!state || coders == std::end(kCoders)) return nullptr;
    *state = G726State{
        .bitRate = bitRate,
        .bitsPerCode = coders->bits,
        .yl = 34816,
        .yu = 544,
        .dms = 0,
        .dml = 0,
        .ap = 0,
        .a = {},
        .b = {},
        .pk = {},
        .dq = {32, 32, 32, 32, 32, 32},
        .sr = {32, 32},
        .td = 0,
        .bitBuffer = 0,
        .bitCount = 0,
        .encodeSample = coders->encode,
        .decodeSample = coders->decode,
    };
    return state;
}

int g726_decode(G726State* state, std::span<int16_t> out, ByteSpan in) {
    const int bits = state->bitsPerCode;
    size_t read = 0;
    size_t written = 0;
    while (written < out.size()) {
        // At most 4 bits are left over from before, so one more byte always suffices and the
        // 16-bit buffer never loses unread bits. With 3-bit codes the first byte yields two codes
        // and leaves 2 bits.
        while (state->bitCount < bits) {
            // Bits short of a whole code wait in the state for the next call.
            if (read == in.size()) return static_cast<int>(written);
            state->bitBuffer = (state->bitBuffer << 8 | in[read++]) & 0xFFFF;
            state->bitCount += 8;
        }
        state->bitCount -= bits;
        const int code = static_cast<int>(state->bitBuffer >> state->bitCount) & ((1 << bits) - 1);
        out[written++] = state->decodeSample(state, code);
    }
    return static_cast<int>(written);
}

int g726_encode(G726State* state, std::span<uint8_t> out, std::span<const int16_t> in) {
    const int bits = state->bitsPerCode;
    size_t written = 0;
    for (const int16_t sample : in) {
        // Checked before encoding: a sample whose byte has no room must not adapt the state.
        if (state->bitCount + bits >= 8 && written == out.size()) break;
        const int code = state->encodeSample(state, sample);
        state->bitBuffer = (state->bitBuffer << bits | static_cast<uint32_t>(code)) & 0xFFFF;
        state->bitCount += bits;
        // With 5-bit codes, two samples make 10 bits: one byte goes out and 2 bits stay. Bits left
        // at the end wait for the next call. The decoder uses the same buffer fields, so one state
        // serves one direction.
        if (state->bitCount >= 8) {
            state->bitCount -= 8;
            out[written++] = static_cast<uint8_t>(state->bitBuffer >> state->bitCount);
        }
    }
    return static_cast<int>(written);
}
