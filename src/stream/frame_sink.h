#pragma once

#include "core/frame.h"

// Takes the whole frames of a session, on the thread that receives them.
class IFrameSink {
public:
    virtual void OnVideoFrame(FrameSlot frame) = 0;
    virtual void OnAudioFrame(FrameSlot frame) = 0;

protected:
    ~IFrameSink() = default;
};
