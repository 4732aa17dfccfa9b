#pragma once

#include "platform/worker.h"
#include "stream/frame_sink.h"
#include "stream/rtsp/rtsp_settings.h"

// Receives the camera's live media on the worker's thread until the session ends or the worker is
// to stop. A stop, a BYE and the end of the announced duration are no failures.
StreamErrorCode RunRtspSession(const RtspSettings& settings, IFrameSink& sink, const Worker& worker);
