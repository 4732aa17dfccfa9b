#pragma once

#include "stream/net/connection.h"
#include "stream/net/winsock.h"

// A TCP connection to the camera. Every wait in it ends when the stop event is set, so no thread
// ever has to close the socket under another.
class CMediaSockCtrl final : public Connection {
public:
    explicit CMediaSockCtrl(const Event& stop) : m_stop(stop) {}

    // A dotted address or a name. An empty host, "NULL" and port 0 are no address.
    void SetHost(const std::string& host, uint16_t port);
    // Looks a name up, which may take long. INADDR_NONE when there is no address.
    uint32_t ResolveAddress() const;

    void Close() override;
    SockError SendAll(std::string_view bytes) override;

private:
    SockError Connect() override;
    int Receive(std::span<uint8_t> target, int64_t timeoutMs) override;
    SocketHandle CreateSocket();
    SockError AwaitNetwork(SOCKET socket, DWORD timeoutMs, WSANETWORKEVENTS& happened);

    WinsockScope m_winsock;
    const Event& m_stop;
    Signal m_network;
    std::string m_szHost;
    uint16_t m_nPort = 0;

    // Guards sends, and changes of the socket. Only the reading thread changes it, so that thread
    // reads without the lock.
    CCritSec m_csSend;
    SocketHandle m_sock;
    std::atomic<bool> m_closing = false;  // asks a blocked sender to let go of the lock
};
