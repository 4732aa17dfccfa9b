#include "stream/rtsp/media_ports.h"

#include <ws2tcpip.h>

#include "core/frame.h"

namespace {

constexpr size_t kMaxDatagramSize = 65'536;
// A key picture comes as one burst, and the largest has to fit while the thread is busy.
constexpr int kRtpBufferSize = 2 * kFrameCapacity;
constexpr int kPortAttempts = 64;
constexpr int kMaxSkippedDatagrams = 64;

class MediaPorts : public IMediaPorts {
public:
    MediaPorts(SocketHandle rtp, SocketHandle rtcp, uint32_t camera, uint32_t destination)
        : m_rtp(std::move(rtp)), m_rtcp(std::move(rtcp)), m_camera(camera), m_destination(destination) {
        SetSocketOption(m_rtp.Get(), SOL_SOCKET, SO_RCVBUF, kRtpBufferSize);
    }

    uint16_t RtpPort() const override { return ntohs(LocalAddressOf(m_rtp.Get()).sin_port); }

    ByteSpan Receive(PortKind kind) override {
        // Giving up loses nothing: a socket that still holds data raises the signal again.
        for (int skipped = 0; skipped < kMaxSkippedDatagrams; ++skipped) {
            sockaddr_in from{};
            int fromSize = sizeof from;
            const int size = recvfrom(SocketOf(kind), reinterpret_cast<char*>(m_buffer), sizeof m_buffer, 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size > 0 && from.sin_addr.s_addr == m_camera) return ByteSpan(m_buffer, size);
            // A reset only says that one of our reports met a closed port.
            if (size < 0 && WSAGetLastError() != WSAECONNRESET) break;
        }
        return {};
    }

    void Send(PortKind from, uint16_t toPort, ByteSpan datagram) override {
        const sockaddr_in to = SocketAddress(m_destination, toPort);
        sendto(SocketOf(from), AsText(datagram).data(), static_cast<int>(datagram.size()), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    SOCKET SocketOf(PortKind kind) const { return (kind == PortKind::Rtp ? m_rtp : m_rtcp).Get(); }

    SocketHandle m_rtp;
    SocketHandle m_rtcp;
    uint32_t m_camera;
    uint32_t m_destination;
    uint8_t m_buffer[kMaxDatagramSize];
};

bool Listen(const SocketHandle& socket, uint32_t address, uint16_t port, const Signal& arrival) {
    const sockaddr_in local = SocketAddress(address, port);
    return socket && bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
           WSAEventSelect(socket.Get(), arrival.Handle(), FD_READ) == 0;
}

SocketHandle Join(uint32_t group, uint16_t port, uint32_t local, const Signal& arrival) {
    SocketHandle socket = NewSocket(SOCK_DGRAM);
    // Other players on this computer may watch the same group.
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_REUSEADDR, TRUE);
    if (!Listen(socket, INADDR_ANY, port, arrival)) return {};
    SetSocketOption(socket.Get(), IPPROTO_IP, IP_MULTICAST_IF, static_cast<int>(local));

    const ip_mreq membership = {SocketAddress(group, 0).sin_addr, SocketAddress(local, 0).sin_addr};
    const auto* value = reinterpret_cast<const char*>(&membership);
    if (setsockopt(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, value, sizeof membership) != 0) return {};
    return socket;
}

}  // namespace

std::unique_ptr<IMediaPorts> OpenUnicastPorts(const MediaAddresses& addresses, const Signal& arrival) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // The system chooses one port, and we try for the other of its pair.
        SocketHandle first = NewSocket(SOCK_DGRAM);
        if (!Listen(first, addresses.local, 0, arrival)) break;
        const uint16_t port = ntohs(LocalAddressOf(first.Get()).sin_port);
        SocketHandle second = NewSocket(SOCK_DGRAM);
        if (!Listen(second, addresses.local, port ^ 1, arrival)) continue;

        if (port % 2 != 0) std::swap(first, second);
        return std::make_unique<MediaPorts>(std::move(first), std::move(second), addresses.camera,
                                            addresses.camera);
    }
    return nullptr;
}

std::unique_ptr<IMediaPorts> OpenGroupPorts(const MediaAddresses& addresses, uint32_t group, uint16_t rtpPort,
                                            const Signal& arrival) {
    if (rtpPort == 0) return nullptr;
    SocketHandle rtp = Join(group, rtpPort, addresses.local, arrival);
    SocketHandle rtcp = Join(group, rtpPort + 1, addresses.local, arrival);
    if (!rtp || !rtcp) return nullptr;
    return std::make_unique<MediaPorts>(std::move(rtp), std::move(rtcp), addresses.camera, group);
}
