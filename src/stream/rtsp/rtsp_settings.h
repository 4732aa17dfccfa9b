#pragma once

#include <string>

#include "vkcamera/values.h"

struct RtspSettings {
    std::string host;
    uint32_t address = 0;  // IPv4, in network order
    uint16_t port = 0;
    StreamResolution resolution = RESOLUTION_VGA;
    std::string user;
    std::string ha1;  // the page's ready-made H(A1)
};
