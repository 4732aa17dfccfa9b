// Owners of readers that keep nothing of what they are handed but check that every frame obeys
// the rule of every producer.
#pragma once

#include "stream/ts/ts_demuxer.h"

struct FuzzFrameSink : IFrameSink {
    void OnVideoFrame(FrameSlot frame) override { Check(frame); }
    void OnAudioFrame(FrameSlot frame) override { Check(frame); }
    static void Check(const FrameSlot& frame);
};

struct FuzzTsSink : ITsSink {
    void OnVideoFrame(FrameSlot frame) override { FuzzFrameSink::Check(frame); }
    void OnAudioFrame(FrameSlot frame) override { FuzzFrameSink::Check(frame); }
    void OnAudioStreamType(TsStreamType) override {}
    void OnTimeBase(int64_t) override {}
};
