// ADPCM after ITU-T G.726 at 16, 24, 32 and 40 kbit/s, 8,000 samples a second. Codes are packed
// most significant bit first. Plain functions over one state record per stream.
#pragma once

#include <cstdint>
#include <span>

#include "core/bytes.h"

struct G726State;

// Takes a 14-bit linear sample and gives the code; decoding gives the 16-bit linear sample.
using G726SampleEncoder = int (*)(G726State*, int sample);
using G726SampleDecoder = int16_t (*)(G726State*, int code);

struct G726State {
    int32_t bitRate;
    int32_t bitsPerCode;
    int32_t yl;          // slow step-size factor
    int16_t yu;          // fast step-size factor
    int16_t dms, dml;    // short- and long-term mean magnitude of the codes
    int16_t ap;          // speed control
    int16_t a[2];        // pole coefficients
    int16_t b[6];        // zero coefficients
    int16_t pk[2];       // signs of the past partial reconstructed signal
    int16_t dq[6];       // past quantised differences, floating format
    int16_t sr[2];       // past reconstructed signal, floating format
    int32_t td;          // tone detect
    uint32_t bitBuffer;  // codes that did not fill a byte, or a byte not yet used up
    int32_t bitCount;
    G726SampleEncoder encodeSample;
    G726SampleDecoder decodeSample;
};

// The state, reset for the rate; null for a rate other than 16,000, 24,000, 32,000 and 40,000.
G726State* g726_init_state(G726State* state, int bitRate);

// Unpacks and decodes the codes in the bytes. Bits of a code that the bytes end inside wait for
// the next call. Stops early when the output is full; the rest of the input is then not read.
// The result is the number of samples written.
int g726_decode(G726State* state, std::span<int16_t> out, ByteSpan in);

// Encodes 14-bit samples and packs their codes. Bits that do not fill a byte wait in the state for
// the next call. Stops early when the output is full. The result is the number of bytes written.
int g726_encode(G726State* state, std::span<uint8_t> out, std::span<const int16_t> in);

int16_t g726_decode_sample16(G726State* state, int code);
int16_t g726_decode_sample24(G726State* state, int code);
int16_t g726_decode_sample32(G726State* state, int code);
int16_t g726_decode_sample40(G726State* state, int code);

int g726_encode_sample16(G726State* state, int sample);
int g726_encode_sample24(G726State* state, int sample);
int g726_encode_sample32(G726State* state, int sample);
int g726_encode_sample40(G726State* state, int sample);
