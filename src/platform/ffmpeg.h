// Owners for FFmpeg's objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <span>

#include "platform/handle.h"

// Most of FFmpeg's free functions want the address of the pointer.
template <class T, void (*Free)(T**)>
void FreeByAddress(T* object) {
    Free(&object);
}

using CodecContextPtr = UniqueHandle<AVCodecContext*, FreeByAddress<AVCodecContext, avcodec_free_context>>;
using AvFramePtr = UniqueHandle<AVFrame*, FreeByAddress<AVFrame, av_frame_free>>;
using AvPacketPtr = UniqueHandle<AVPacket*, FreeByAddress<AVPacket, av_packet_free>>;
using ResamplerPtr = UniqueHandle<SwrContext*, FreeByAddress<SwrContext, swr_free>>;
using ScalerPtr = UniqueHandle<SwsContext*, sws_freeContext>;

// An unopened context for the codec; empty when the codec is null or memory is short.
CodecContextPtr NewCodecContext(const AVCodec* codec);

// Sends a copy of the bytes, padded as FFmpeg's readers need. False when the decoder refuses them.
bool SendToDecoder(AVCodecContext* decoder, std::span<const uint8_t> bytes, int64_t pts = AV_NOPTS_VALUE);
