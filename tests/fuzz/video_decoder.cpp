// The live view's video decoder: the camera's access units, each picture copied into a renderer's
// buffer whose size the format probe chose and the stream need not keep.
#include "media/filters/video_decoder.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(video_decoder) {
    FuzzInput input(bytes);
    const VideoCodecType codec = input.Byte() & 1 ? VIDEO_CODEC_H265 : VIDEO_CODEC_H264;
    const Yv12Layout layout{.stride = 2 * (input.Byte() + 1), .rows = 2 * (input.Byte() + 1)};
    Bytes buffer(layout.Bytes());
    const std::optional<Yv12Planes> planes = layout.PlanesIn(buffer);
    VideoDecoder decoder(codec, layout.stride, layout.rows);
    while (!input.Empty()) {
        const ByteSpan sample = input.Piece();
        if (IsFillerSample(sample) || !decoder.Send(ParseDecoderInput(sample))) continue;
        while (const PlanarPicture* picture = decoder.NextPicture()) {
            if (planes) CopyToYv12(*picture, *planes);
        }
    }
}
