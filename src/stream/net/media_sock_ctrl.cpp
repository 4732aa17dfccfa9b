#include "stream/net/media_sock_ctrl.h"

#include "core/strings.h"

namespace {

constexpr DWORD kConnectTimeoutMs = 10'000;
// A send waits this long for room for its first byte, then this long for each further step.
constexpr DWORD kSendRoomTimeoutMs = 30'000;
constexpr DWORD kSendStallTimeoutMs = 10'000;
constexpr DWORD kSendRetryMs = 20;
// Large, so that the media keeps flowing while the pumps are busy.
constexpr int kReceiveBufferSize = 8 * 1024 * 1024;

bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }

}  // namespace

void CMediaSockCtrl::SetHost(const std::string& host, uint16_t port) {
    m_szHost = EqualsNoCase(host, "NULL") ? "" : host;
    m_nPort = port;
}

uint32_t CMediaSockCtrl::ResolveAddress() const {
    const uint32_t address = ParseIPv4Address(m_szHost);
    return address != INADDR_NONE || m_szHost.empty() ? address : ResolveHostName(m_szHost, m_stop);
}

SocketHandle CMediaSockCtrl::CreateSocket() {
    SocketHandle socket = NewSocket(SOCK_STREAM);
    if (!socket) return {};
    SetSocketOption(socket.Get(), IPPROTO_TCP, TCP_NODELAY, 1);
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_DONTLINGER, 1);
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_REUSEADDR, 1);
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_RCVBUF, kReceiveBufferSize);
    // This also makes the socket non-blocking.
    if (WSAEventSelect(socket.Get(), m_network.Handle(), FD_CONNECT | FD_READ | FD_CLOSE) != 0) return {};
    return socket;
}

SockError CMediaSockCtrl::AwaitNetwork(SOCKET socket, DWORD timeoutMs, WSANETWORKEVENTS& happened) {
    const HANDLE handles[] = {m_stop.Handle(), m_network.Handle()};
    switch (WaitForMultipleObjects(2, handles, FALSE, timeoutMs)) {
    case WAIT_OBJECT_0 + 1:
        return WSAEnumNetworkEvents(socket, nullptr, &happened) == 0 ? SOCK_OK : SOCK_ERR_IO;
    case WAIT_TIMEOUT: return SOCK_ERR_TIMEOUT;
    default: return SOCK_ERR_CLOSED;
    }
}

SockError CMediaSockCtrl::Connect() {
    const uint32_t address = m_nPort != 0 ? ResolveAddress() : INADDR_NONE;
    if (address == INADDR_NONE) return SOCK_ERR_NO_ADDRESS;
    SocketHandle socket = CreateSocket();
    if (!socket) return SOCK_ERR_IO;

    const sockaddr_in peer = SocketAddress(address, m_nPort);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (!WouldBlock()) return SOCK_ERR_IO;
        WSANETWORKEVENTS happened{};
        while (!(happened.lNetworkEvents & FD_CONNECT)) {
            if (AwaitNetwork(socket.Get(), kConnectTimeoutMs, happened) != SOCK_OK) return SOCK_ERR_IO;
        }
        if (happened.iErrorCode[FD_CONNECT_BIT] != 0) return SOCK_ERR_IO;
    }
    CAutoLock lock(m_csSend);
    m_sock = std::move(socket);
    return SOCK_OK;
}

void CMediaSockCtrl::Close() {
    m_closing = true;
    CAutoLock lock(m_csSend);
    m_sock.Reset();
    m_closing = false;
}

int CMediaSockCtrl::Receive(std::span<uint8_t> target, int64_t timeoutMs) {
    const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(std::min<int64_t>(timeoutMs, INFINITE));
    while (m_sock && !m_stop.IsSet()) {
        const int count =
            recv(m_sock.Get(), reinterpret_cast<char*>(target.data()), static_cast<int>(target.size()), 0);
        if (count >= 0) return count > 0 ? count : SOCK_ERR_CLOSED;
        if (!WouldBlock()) return SOCK_ERR_IO;
        WSANETWORKEVENTS happened{};
        if (const SockError error = AwaitNetwork(m_sock.Get(), wait, happened)) return error;
    }
    return SOCK_ERR_CLOSED;
}

SockError CMediaSockCtrl::SendAll(std::string_view bytes) {
    CAutoLock lock(m_csSend);
    // A peer that never makes room is a time-out; one that stops taking bytes halfway is a failure.
    bool begun = false;
    for (DWORD waitedMs = 0; m_sock && !m_closing;) {
        if (bytes.empty()) return SOCK_OK;
        const int count = send(m_sock.Get(), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (count > 0) {
            bytes.remove_prefix(count);
            begun = true;
            waitedMs = 0;
            continue;
        }
        if (!WouldBlock()) return SOCK_ERR_IO;
        // The network event belongs to the reader, so a sender that finds no room tries again.
        if (m_stop.Wait(kSendRetryMs)) break;
        waitedMs += kSendRetryMs;
        if (!begun && waitedMs >= kSendRoomTimeoutMs) return SOCK_ERR_TIMEOUT;
        if (begun && waitedMs >= kSendStallTimeoutMs) return SOCK_ERR_IO;
    }
    return SOCK_ERR_CLOSED;
}
