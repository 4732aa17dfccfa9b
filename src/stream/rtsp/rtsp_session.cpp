#include "stream/rtsp/rtsp_session.h"

#include "platform/diagnostics.h"
#include "stream/net/adapters.h"
#include "stream/rtsp/media_ports.h"
#include "stream/rtsp/rtsp_client.h"

namespace {

// How often the client's timers are looked at while nothing arrives.
constexpr DWORD kTickMs = 20;
constexpr size_t kReceiveSize = 16 * 1024;

// The sockets of one session. None of them blocks, and all raise the one signal.
class RtspNetwork final : public IRtspNetwork {
public:
    explicit RtspNetwork(const RtspSettings& settings) : m_camera(settings.address), m_port(settings.port) {}

    const Signal& Activity() const { return m_activity; }

    // Tells the channel what has happened on the connection.
    void Pump(RtspChannel& channel) {
        if (m_state == State::Connecting) CheckConnect(channel);
        if (m_state == State::Open) Flush();
        if (m_state == State::Open) Receive(channel);
        if (m_state == State::Lost) {
            m_socket.Reset();
            m_unsent.clear();
            m_state = State::Closed;
            channel.OnClosed();
        }
    }

    void SendRequest(std::string_view request) override {
        m_unsent += request;
        if (m_state == State::Closed) m_state = StartConnect() ? State::Connecting : State::Lost;
        if (m_state == State::Open) Flush();
    }

    // The camera sends to the address that our requests come from: ours in its subnet, if we have one.
    std::unique_ptr<IMediaPorts> OpenPorts() override {
        return OpenUnicastPorts({m_camera, m_local}, m_activity);
    }

    std::unique_ptr<IMediaPorts> JoinGroup(const std::string& group, uint16_t rtpPort) override {
        const uint32_t local = FindLocalAddressInSubnet(m_camera).value_or(m_local);
        return OpenGroupPorts({m_camera, local}, ParseIPv4Address(group), rtpPort, m_activity);
    }

private:
    enum class State { Closed, Connecting, Open, Lost };

    bool StartConnect() {
        if (m_camera == INADDR_NONE) return false;
        m_socket = NewSocket(SOCK_STREAM);
        constexpr long kEvents = FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE;
        if (!m_socket || WSAEventSelect(m_socket.Get(), m_activity.Handle(), kEvents) != 0) return false;
        SetSocketOption(m_socket.Get(), IPPROTO_TCP, TCP_NODELAY, TRUE);
        const sockaddr_in server = SocketAddress(m_camera, m_port);
        return connect(m_socket.Get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0 ||
               WSAGetLastError() == WSAEWOULDBLOCK;
    }

    void CheckConnect(RtspChannel& channel) {
        WSANETWORKEVENTS events{};
        WSAEnumNetworkEvents(m_socket.Get(), nullptr, &events);
        if (!(events.lNetworkEvents & FD_CONNECT)) return;
        m_state = events.iErrorCode[FD_CONNECT_BIT] == 0 ? State::Open : State::Lost;
        if (m_state == State::Lost) return;
        m_local = LocalAddressOf(m_socket.Get()).sin_addr.s_addr;
        channel.OnConnected();
    }

    // A failure is left for Receive to find, behind the answers that came before it.
    void Flush() {
        if (m_unsent.empty()) return;
        const int sent = send(m_socket.Get(), m_unsent.data(), static_cast<int>(m_unsent.size()), 0);
        if (sent > 0) m_unsent.erase(0, sent);
    }

    void Receive(RtspChannel& channel) {
        char bytes[kReceiveSize];
        const int size = recv(m_socket.Get(), bytes, sizeof bytes, 0);
        if (size > 0) {
            channel.OnReceived(std::string_view(bytes, size));
        } else if (size == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            m_state = State::Lost;
        }
    }

    const WinsockScope m_winsock;
    const Signal m_activity;
    uint32_t m_camera;
    uint16_t m_port;
    uint32_t m_local = INADDR_ANY;
    SocketHandle m_socket;
    State m_state = State::Closed;
    std::string m_unsent;
};

class SessionClock {
public:
    Instant Now() const {
        return m_date + duration_cast<Duration>(std::chrono::steady_clock::now() - m_start);
    }

private:
    Instant m_date = time_point_cast<Duration>(std::chrono::system_clock::now());
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

StreamErrorCode RunEventLoop(const RtspSettings& settings, RtspNetwork& network, IFrameSink& sink,
                             const Worker& worker) {
    const SessionClock clock;
    ourRTSPClient client(settings, network, sink);
    client.OpenRtspUrl(clock.Now());
    while (!client.Result() && !worker.Stopping()) {
        network.Pump(client.Channel());
        if (!client.Poll(clock.Now()) && !client.Result()) worker.WaitFor(network.Activity(), kTickMs);
    }
    client.ShutdownRtspStream();
    // Closing a socket with unread bytes resets the connection, and the TEARDOWN could be lost.
    network.Pump(client.Channel());
    return *client.Result();
}

}  // namespace

StreamErrorCode RunRtspSession(const RtspSettings& settings, IFrameSink& sink, const Worker& worker) {
    if (worker.Stopping()) return STREAM_ERR_NONE;
    std::optional<RtspNetwork> network;
    try {
        network.emplace(settings);
    } catch (const std::bad_alloc&) {
        Diagnostic("Failed to create a RTSP client for URL \"%s\": no event object can be had\n",
                   BuildRtspUrl(settings).c_str());
        return STREAM_ERR_DEVICE;
    }
    return RunEventLoop(settings, *network, sink, worker);
}
