// FFmpeg's H.264 and H.265 decoders, tuned for live view: each picture comes out of the call that
// brought its access unit.
#pragma once

#include "media/filters/decoder_input.h"
#include "media/filters/yv12_picture.h"
#include "platform/ffmpeg.h"
#include "vkcamera/values.h"

// The planes of a decoded 8-bit 4:2:0 frame, valid while the frame holds them.
PlanarPicture PictureOf(const AVFrame& frame);

class VideoDecoder {
public:
    // The size is the stream's as announced, 0 when unknown; it chooses the kind of threading.
    // Another codec leaves a decoder that refuses every unit.
    VideoDecoder(VideoCodecType codec, int width, int height);

    bool IsOpen() const { return static_cast<bool>(m_context); }

    // False when the decoder refuses the unit.
    bool Send(const DecoderInput& input);
    // The next picture to show, until the next call; null when none is ready. Pictures of
    // decode-only units are passed over.
    const PlanarPicture* NextPicture();
    // What follows does not continue what came before.
    void Flush();

private:
    bool Convert(const AVFrame& frame);

    CodecContextPtr m_context;
    AvFramePtr m_frame;
    AvFramePtr m_converted;  // for pixel formats other than 8-bit 4:2:0
    ScalerPtr m_scaler;
    PlanarPicture m_picture;
    int64_t m_units = 0;
};
