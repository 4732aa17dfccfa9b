// The UDP sockets of a subsession. Each raises the signal when a datagram arrives.
#pragma once

#include "stream/net/winsock.h"
#include "stream/rtsp/rtsp_network.h"

// In network byte order.
struct MediaAddresses {
    uint32_t camera;
    uint32_t local;
};

// An even port and the next one. Null on failure.
std::unique_ptr<IMediaPorts> OpenUnicastPorts(const MediaAddresses& addresses, const Signal& arrival);

// Null on failure.
std::unique_ptr<IMediaPorts> OpenGroupPorts(const MediaAddresses& addresses, uint32_t group, uint16_t rtpPort,
                                            const Signal& arrival);
