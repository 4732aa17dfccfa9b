// The format probe that live view and downloads share: parameter sets, JPEG headers, WAVE
// headers and ADTS, frame after frame.
#include "stream/probe/format_probe.h"
#include "fuzz/fuzz_formats.h"
#include "fuzz/fuzz_target.h"
#include "stream/probe/video_format.h"

FUZZ_TARGET(format_probe) {
    FuzzInput input(bytes);
    CFormatProbe probe;
    probe.SetVideoCodec(FuzzVideoCodec(input));
    probe.SetAudioCodec(static_cast<AudioCodecType>(input.Byte()));
    while (!input.Empty()) {
        const uint8_t kind = input.Byte();
        const ByteSpan frame = input.Piece();
        switch (kind % 4) {
        case 0: probe.ProbeVideoFrame(frame); break;
        case 1: probe.ProbeAudioFrame(frame); break;
        case 2: probe.ApplyStreamType(static_cast<TsStreamType>(kind)); break;
        default: probe.ResetSession();
        }
        if (const std::optional<VideoFormatInfo> format = FindVideoFormat(frame)) {
            FUZZ_CHECK(format->width >= 1 && format->width <= kMaxPictureSide);
            FUZZ_CHECK(format->height >= 1 && format->height <= kMaxPictureSide);
        }
    }
}
