#include "media/filters/video_decoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace {

// Frame threading holds back one picture for each thread. Up to this size one core keeps up, and
// slices are shared out without delay.
constexpr int kSliceThreadingMostPixels = 1920 * 1088;

// Every decoding thread reserves a stack and keeps scratch buffers, in an address space that all the
// players of a 32-bit host share. One thread for each 1280 x 720 pixels keeps a picture's decoding time
// near that of a 720p picture; smaller pictures decode on the filter's own thread.
constexpr int64_t kPixelsPerThread = 1280 * 720;
constexpr int kMostThreads = 16;

int ThreadsFor(int width, int height) {
    const int64_t pixels = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    const int64_t wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
    return static_cast<int>(std::clamp<int64_t>(wanted, 1, std::min(av_cpu_count(), kMostThreads)));
}

// The decoder hands each packet's time back with its picture, so the mark travels with it whatever
// the threading; the count keeps the times rising.
int64_t MarkedTime(int64_t unit, bool decodeOnly) { return unit << 1 | (decodeOnly ? 1 : 0); }
bool IsDecodeOnly(const AVFrame& frame) { return frame.pts != AV_NOPTS_VALUE && (frame.pts & 1); }

AVCodecID CodecIdOf(VideoCodecType codec) {
    switch (codec) {
    case VIDEO_CODEC_H264: return AV_CODEC_ID_H264;
    case VIDEO_CODEC_H265: return AV_CODEC_ID_HEVC;
    default: return AV_CODEC_ID_NONE;
    }
}

bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

PlanarPicture PictureOf(const AVFrame& frame) {
    return {.planes = {frame.data[0], frame.data[1], frame.data[2]},
            .lineSizes = {frame.linesize[0], frame.linesize[1], frame.linesize[2]},
            .width = frame.width,
            .height = frame.height,
            .fullRange = frame.format == AV_PIX_FMT_YUVJ420P || frame.color_range == AVCOL_RANGE_JPEG};
}

VideoDecoder::VideoDecoder(VideoCodecType codec, int width, int height)
    : m_frame(av_frame_alloc()), m_converted(av_frame_alloc()) {
    const AVCodecID id = CodecIdOf(codec);
    CodecContextPtr context = NewCodecContext(id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id));
    if (!context || !m_frame || !m_converted) return;
    const bool large = static_cast<int64_t>(width) * height > kSliceThreadingMostPixels;
    context->thread_type = large ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    // Cameras send no B-frames: nothing needs to wait for reordering.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "threads", ThreadsFor(width, height), 0);
    const int opened = avcodec_open2(context.Get(), nullptr, &options);
    av_dict_free(&options);
    if (opened >= 0) m_context = std::move(context);
}

bool VideoDecoder::Send(const DecoderInput& input) {
    return m_context &&
           SendToDecoder(m_context.Get(), input.accessUnit, MarkedTime(++m_units, input.decodeOnly));
}

const PlanarPicture* VideoDecoder::NextPicture() {
    while (m_context && avcodec_receive_frame(m_context.Get(), m_frame.Get()) >= 0) {
        const AVFrame& frame = *m_frame.Get();
        if (IsDecodeOnly(frame) || frame.width <= 0 || frame.height <= 0) continue;
        if (IsPlanar420(frame.format)) {
            m_picture = PictureOf(frame);
            return &m_picture;
        }
        if (Convert(frame)) return &m_picture;
    }
    return nullptr;
}

void VideoDecoder::Flush() {
    if (m_context) avcodec_flush_buffers(m_context.Get());
}

// A stream of 10 bits or 4:2:2 is shown all the same, at the cost of a conversion.
bool VideoDecoder::Convert(const AVFrame& frame) {
    AVFrame& converted = *m_converted.Get();
    if (converted.width != frame.width || converted.height != frame.height) {
        av_frame_unref(&converted);
        converted.format = AV_PIX_FMT_YUV420P;
        converted.width = frame.width;
        converted.height = frame.height;
        if (av_frame_get_buffer(&converted, 0) < 0) {
            av_frame_unref(&converted);
            return false;
        }
    }
    SwsContext* scaler = sws_getCachedContext(
        m_scaler.Release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
        frame.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_scaler.Reset(scaler);
    if (!scaler) return false;
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, converted.data, converted.linesize);
    m_picture = PictureOf(converted);
    return true;
}
