// What the RTSP client needs of the sockets. No call waits.
#pragma once

#include <memory>
#include <string>

#include "core/bytes.h"

enum class PortKind { Rtp, Rtcp };

// The UDP ports of one subsession. They hear nobody but the camera.
class IMediaPorts {
public:
    virtual ~IMediaPorts() = default;

    // RTCP has the next port.
    virtual uint16_t RtpPort() const = 0;

    // Empty when nothing waits; valid until the next call.
    virtual ByteSpan Receive(PortKind kind) = 0;

    // To the camera, or to the group that was joined.
    virtual void Send(PortKind from, uint16_t toPort, ByteSpan datagram) = 0;
};

class IRtspNetwork {
public:
    // Connects first when there is no connection.
    virtual void SendRequest(std::string_view request) = 0;

    // Both are null when the ports cannot be had.
    virtual std::unique_ptr<IMediaPorts> OpenPorts() = 0;
    virtual std::unique_ptr<IMediaPorts> JoinGroup(const std::string& group, uint16_t rtpPort) = 0;

protected:
    ~IRtspNetwork() = default;
};
