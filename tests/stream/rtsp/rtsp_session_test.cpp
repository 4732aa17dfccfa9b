#include "stream/rtsp/rtsp_session.h"

#include <gtest/gtest.h>

#include "core/strings.h"
#include "stream/net/winsock.h"
#include "stream/rtsp/rtp_fixtures.h"

namespace {

constexpr DWORD kPatienceMs = 20'000;

SocketHandle BoundSocket(int type, const char* address) {
    SocketHandle socket = NewSocket(type);
    const sockaddr_in local = SocketAddress(ParseIPv4Address(address), 0);
    EXPECT_EQ(bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    return socket;
}

void SendDatagram(const char* from, uint16_t port, const Bytes& datagram) {
    const sockaddr_in to = SocketAddress(htonl(INADDR_LOOPBACK), port);
    sendto(BoundSocket(SOCK_DGRAM, from).Get(), AsText(datagram).data(), static_cast<int>(datagram.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

class RtspSession : public testing::Test, IFrameSink {
protected:
    void OnVideoFrame(FrameSlot) override {}
    void OnAudioFrame(FrameSlot frame) override {
        m_lastSample = frame.payload.back();
        m_received.Set();
    }

    void Start() {
        const sockaddr_in server = LocalAddressOf(m_listener.Get());
        m_worker.Start([this, server] {
            m_result =
                RunRtspSession({"cam", server.sin_addr.s_addr, ntohs(server.sin_port)}, *this, m_worker);
            m_ended.Set();
        });
    }

    void StartAndAccept() {
        listen(m_listener.Get(), 1);
        Start();
        m_connection.Reset(accept(m_listener.Get(), nullptr, nullptr));
        SetSocketOption(m_connection.Get(), SOL_SOCKET, SO_RCVTIMEO, kPatienceMs);
    }

    std::string ReadRequest() {
        std::string request;
        for (char c; !request.ends_with("\r\n\r\n") && recv(m_connection.Get(), &c, 1, 0) == 1;) request += c;
        return request;
    }

    std::string AnswerRequest(const std::string& rest) {
        const std::string request = ReadRequest();
        const std::string answer = "RTSP/1.0 200 OK\r\n" + rest;
        send(m_connection.Get(), answer.data(), static_cast<int>(answer.size()), 0);
        return request;
    }

    WinsockScope m_winsock;
    SocketHandle m_listener = BoundSocket(SOCK_STREAM, "127.0.0.1");
    SocketHandle m_connection;
    Event m_received;
    Event m_ended;
    std::atomic<int> m_lastSample = 0;
    std::atomic<StreamErrorCode> m_result = STREAM_ERR_LIMIT;
    Worker m_worker;
};

TEST_F(RtspSession, ReportsAClosedPort) {
    Start();
    ASSERT_TRUE(m_ended.Wait(kPatienceMs));
    EXPECT_EQ(m_result, STREAM_ERR_CONNECT);
}

// A stop is no failure, and one that comes before the session has begun still ends it.
TEST_F(RtspSession, StopsAtOnceHoweverEarly) {
    listen(m_listener.Get(), 1);
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "before the connection" : "while the server is mute");
        m_result = STREAM_ERR_LIMIT;
        Start();
        if (!early) {
            m_connection.Reset(accept(m_listener.Get(), nullptr, nullptr));
            SetSocketOption(m_connection.Get(), SOL_SOCKET, SO_RCVTIMEO, kPatienceMs);
            EXPECT_TRUE(ReadRequest().starts_with("DESCRIBE"));
        }
        const auto started = std::chrono::steady_clock::now();
        m_worker.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
        EXPECT_EQ(m_result, STREAM_ERR_NONE);
    }
}

TEST_F(RtspSession, HearsOnlyTheCameraAndTearsDownAtAStop) {
    StartAndAccept();
    AnswerRequest("Content-Length: 19\r\n\r\nm=audio 0 RTP/AVP 8");
    const std::string setup = AnswerRequest("Session: 1\r\n\r\n");
    const auto port = static_cast<uint16_t>(ParseDecimal(setup.substr(setup.find("port=") + 5)));
    EXPECT_EQ(port % 2, 0);
    AnswerRequest("\r\n");

    SendDatagram("127.0.0.2", port, RtpDatagram(8, 1, 0, {66}));
    SendDatagram("127.0.0.1", port, RtpDatagram(8, 1, 0, {42}));
    ASSERT_TRUE(m_received.Wait(kPatienceMs));
    m_worker.Stop();
    EXPECT_EQ(m_lastSample, 42);
    EXPECT_TRUE(ReadRequest().starts_with("TEARDOWN"));
}

}  // namespace
