// The live view's audio decoders, fed the camera's frames in the format that it announced. The
// renderer takes that format, and Layer II at 16,000 Hz mono.
#include "fuzz/fuzz_formats.h"
#include "fuzz/fuzz_target.h"
#include "media/filters/audio_codecs.h"

FUZZ_TARGET(audio_decoder) {
    FuzzInput input(bytes);
    const AudioFormatInfo stream = FuzzAudioFormat(input);
    const PcmFormat output = stream.codec == AUDIO_CODEC_MPEG ? PcmFormat{1, 16'000}
                                                              : PcmFormat{stream.channels, stream.sampleRate};
    AudioDecoder decoder(stream.codec, stream);
    while (!input.Empty()) {
        const Bytes pcm = decoder.Decode(input.Piece(), output);
        if (output.BlockSize() != 0) FUZZ_CHECK(pcm.size() % output.BlockSize() == 0);
    }
}
