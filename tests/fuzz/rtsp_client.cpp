// A whole RTSP session as the camera answers it: DESCRIBE, SETUP of each medium, PLAY and the
// keep-alives, with the media datagrams that arrive between the answers.
#include <deque>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"
#include "stream/rtsp/rtsp_client.h"

namespace {

// Stands in for the sockets: requests go nowhere, and all ports draw from one queue of datagrams,
// whatever medium or port kind asks.
struct Network final : IRtspNetwork {
    class Ports final : public IMediaPorts {
    public:
        Ports(Network& network, uint16_t port) : m_network(network), m_port(port) {}
        uint16_t RtpPort() const override { return m_port; }
        ByteSpan Receive(PortKind) override {
            if (m_network.datagrams.empty()) return {};
            // The datagram moves into the member because the caller gets only a view, which stays
            // valid until the next Receive that finds a datagram on these ports.
            m_datagram = std::move(m_network.datagrams.front());
            m_network.datagrams.pop_front();
            return m_datagram;
        }
        void Send(PortKind, uint16_t, ByteSpan) override {}

    private:
        Network& m_network;
        uint16_t m_port;
        Bytes m_datagram;
    };

    void SendRequest(std::string_view) override {}
    std::unique_ptr<IMediaPorts> OpenPorts() override {
        // The port is raised before use, so the first pair gets 5002 and the next 5004, always
        // even.
        return std::make_unique<Ports>(*this, nextPort += 2);
    }
    std::unique_ptr<IMediaPorts> JoinGroup(const std::string&, uint16_t port) override {
        return std::make_unique<Ports>(*this, port);
    }

    std::deque<Bytes> datagrams;
    uint16_t nextPort = 5000;
};

}  // namespace

FUZZ_TARGET(rtsp_client) {
    FuzzInput input(bytes);
    // The ports refer back to the network, so it is declared before the client and outlives it.
    Network network;
    FuzzFrameSink frames;
    ourRTSPClient client({"10.0.0.5", 0, 554, RESOLUTION_HD, "admin", "0123456789abcdef0123456789abcdef"},
                         network, frames);
    Instant now{std::chrono::seconds(1'700'000'000)};
    client.OpenRtspUrl(now);
    client.Channel().OnConnected();
    while (!input.Empty() && !client.Result()) {
        // The low six bits advance the clock by 0 to 630 ms. Bit 7 queues a datagram, otherwise
        // bit 6 closes the connection, and with neither the piece is received as text.
        const uint8_t what = input.Byte();
        now += std::chrono::milliseconds(10 * (what & 0x3F));
        const ByteSpan piece = input.Piece();
        if (what & 0x80) {
            network.datagrams.emplace_back(piece.begin(), piece.end());
        } else if (what & 0x40) {
            client.Channel().OnClosed();
        } else {
            client.Channel().OnReceived(AsText(piece));
        }
        // Polling stops after 16 rounds, so a client that keeps reporting work cannot hold up the
        // next piece of input.
        for (int again = 0; again < 16 && client.Poll(now); ++again) {
        }
    }
    client.ShutdownRtspStream();
}
