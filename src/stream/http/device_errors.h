#pragma once

#include <cstdint>

#include "vkcamera/messages.h"

// What a camera's "error_code" means for the session; every login and request shares it.
inline StreamErrorCode StreamErrorFromDeviceCode(int32_t code) {
    switch (code) {
    case -52408: return STREAM_ERR_BANDWIDTH;
    case -52407:
    case -52405: return STREAM_ERR_LIMIT;
    case -52406: return STREAM_ERR_UNAVAILABLE;
    default: return STREAM_ERR_DEVICE;
    }
}
