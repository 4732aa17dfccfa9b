// G.726 codes at each of the four rates, in pieces that end inside a code.
#include "mp4/audio/g726.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(g726) {
    FuzzInput input(bytes);
    G726State state;
    if (!g726_init_state(&state, 16'000 + 8'000 * (input.Byte() % 4))) return;
    int16_t samples[640];
    while (!input.Empty()) {
        const ByteSpan piece = input.Piece();
        const int count = g726_decode(&state, samples, piece);
        FUZZ_CHECK(count >= 0 && count <= static_cast<int>(std::size(samples)));
    }
}
