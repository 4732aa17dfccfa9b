// The camera's audio on its way into a recording: AAC frames cut out of the chunks, Layer II
// decoded, and G.711, G.726, IMA ADPCM and PCM transcoded to AAC.
#include "mp4/record_audio.h"
#include "fuzz/fuzz_formats.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(record_audio) {
    FuzzInput input(bytes);
    RecordAudio audio(FuzzAudioFormat(input));
    const AudioFrameSink sink = [](ByteSpan frame, int64_t) {
        FUZZ_CHECK(!frame.empty());
        return 0;
    };
    for (int64_t timeMs = 0; !input.Empty(); timeMs += input.Byte()) {
        const ByteSpan chunk = input.Piece();
        if (chunk.size() <= RecordAudio::kMaxChunk) audio.Put(chunk, timeMs, sink);
    }
}
