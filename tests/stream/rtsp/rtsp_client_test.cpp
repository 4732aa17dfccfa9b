#include "stream/rtsp/rtsp_client.h"

#include <gtest/gtest.h>

#include "core/strings.h"
#include "stream/rtsp/rtp_fixtures.h"

using namespace std::chrono_literals;

namespace {

const std::string kHa1 = "0123456789abcdef0123456789abcdef";
const std::string kSdp =
    "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:v\r\n"
    "m=application 0 RTP/AVP 107\r\nm=audio 0 RTP/AVP 8\r\na=control:a\r\n";
const std::string kSetUp = "Session: 77;timeout=60\r\nTransport: RTP/AVP;unicast;server_port=7000-7001\r\n";

std::string Challenge(const std::string& fields) {
    return "WWW-Authenticate: Digest realm=\"cam\", " + fields + "\r\n";
}

struct Wire {
    uint16_t port;
    std::deque<Bytes> waiting;
    std::vector<uint16_t> sentTo;
};

class FakePorts : public IMediaPorts {
public:
    explicit FakePorts(Wire& wire) : m_wire(wire) {}

    uint16_t RtpPort() const override { return m_wire.port; }
    ByteSpan Receive(PortKind) override {
        if (m_wire.waiting.empty()) return {};
        m_datagram = m_wire.waiting.front();
        m_wire.waiting.pop_front();
        return m_datagram;
    }
    void Send(PortKind, uint16_t toPort, ByteSpan) override { m_wire.sentTo.push_back(toPort); }

private:
    Wire& m_wire;
    Bytes m_datagram;
};

// The client against a camera that the test plays, on the test's own time.
struct Session : IRtspNetwork {
    Session() { client.OpenRtspUrl(now); }

    void SendRequest(std::string_view request) override { requests.emplace_back(request); }
    std::unique_ptr<IMediaPorts> OpenPorts() override { return JoinGroup("", 5000 + 2 * wires.size()); }
    std::unique_ptr<IMediaPorts> JoinGroup(const std::string& address, uint16_t port) override {
        group = address;
        return std::make_unique<FakePorts>(wires.emplace_back(Wire{port}));
    }

    void Feed(int status, const std::string& headers = "", const std::string& body = "") {
        const int sequence = ParseDecimal(requests.back().substr(requests.back().find("CSeq:") + 5));
        client.Channel().OnConnected();
        client.Channel().OnReceived(Format("RTSP/1.0 %d X\r\nCSeq: %d\r\n%sContent-Length: %zu\r\n\r\n%s",
                                           status, sequence, headers.c_str(), body.size(), body.c_str()));
    }
    void Answer(int status, const std::string& headers = "", const std::string& body = "") {
        Feed(status, headers, body);
        client.Poll(now);
    }
    void Play(const std::string& sdp = kSdp) {
        Answer(200, "Content-Base: rtsp://cam/base/\r\n", sdp);
        while (Asked("SETUP")) Answer(200, kSetUp);
        Answer(200);
    }
    void Wait(Duration time, bool withMedia = false) {
        for (const Instant end = now + time; now < end;) {
            if (withMedia) wires[0].waiting.push_back(RtpDatagram(96, 0, 0, {}));
            client.Poll(now += 100ms);
        }
    }
    bool Asked(std::string_view text) const { return requests.back().find(text) != std::string::npos; }

    std::vector<std::string> requests;
    std::deque<Wire> wires;
    std::string group;
    ReceivedFrames frames;
    Instant now = kSessionStart;
    ourRTSPClient client{{"cam", 0, 554, RESOLUTION_HD, "admin", kHa1}, *this, frames};
};

TEST(RtspClient, ChoosesThePathByResolution) {
    const char* paths[] = {"multicastStream2", "multicastStream2", "multicastStream1", "multicastStream3",
                           "multicastSteam1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(BuildRtspUrl({"cam", 0, 8554, static_cast<StreamResolution>(i)}),
                  std::string("rtsp://cam:8554/") + paths[i]);
    }
}

TEST(RtspClient, SetsUpPlaysKeepsAliveAndTearsDown) {
    Session session;
    session.Play();
    session.Wait(9900ms);
    EXPECT_TRUE(session.Asked("PLAY"));
    session.Wait(100ms);
    session.Answer(200);
    session.Wait(5s);
    session.client.ShutdownRtspStream();

    const std::string agent = "\r\nUser-Agent: RTSPClient\r\n";
    const std::vector<std::string> expected = {
        "DESCRIBE rtsp://cam:554/multicastStream1 RTSP/1.0\r\nCSeq: 1" + agent +
            "Accept: application/sdp\r\n\r\n",
        "SETUP rtsp://cam/base/v RTSP/1.0\r\nCSeq: 2" + agent +
            "Transport: RTP/AVP;unicast;client_port=5000-5001\r\n\r\n",
        "SETUP rtsp://cam/base/a RTSP/1.0\r\nCSeq: 3" + agent +
            "Session: 77\r\nTransport: RTP/AVP;unicast;client_port=5002-5003\r\n\r\n",
        "PLAY rtsp://cam/base/ RTSP/1.0\r\nCSeq: 4" + agent + "Session: 77\r\nRange: npt=0.000-\r\n\r\n",
        "GET_PARAMETER rtsp://cam/base/ RTSP/1.0\r\nCSeq: 5" + agent + "Session: 77\r\n\r\n",
        "GET_PARAMETER rtsp://cam/base/ RTSP/1.0\r\nCSeq: 6" + agent + "Session: 77\r\n\r\n",
        "TEARDOWN rtsp://cam/base/ RTSP/1.0\r\nCSeq: 7" + agent + "Session: 77\r\n\r\n",
    };
    EXPECT_EQ(session.requests, expected);
    EXPECT_EQ(session.wires[0].sentTo, (std::vector<uint16_t>{7000, 7001, 7001, 7001, 7001}));
    EXPECT_EQ(session.client.Result(), STREAM_ERR_NONE);
}

// A keep-alive sent before there is a session would name none, and would replace the SETUP that
// is still awaited.
TEST(RtspClient, KeepsAliveOnlyASessionThatPlays) {
    Session session;
    session.Wait(9900ms);
    session.Answer(200, "", kSdp);
    session.Wait(200ms);
    EXPECT_TRUE(session.Asked("SETUP")) << session.requests.back();
    while (session.Asked("SETUP")) session.Answer(200, kSetUp);
    session.Answer(200);
    EXPECT_EQ(session.requests.size(), 4u);
    session.Wait(5s);
    EXPECT_TRUE(session.Asked("GET_PARAMETER rtsp://cam:554/multicastStream1 RTSP/1.0"))
        << session.requests.back();
    EXPECT_TRUE(session.Asked("Session: 77\r\n"));
    EXPECT_FALSE(session.client.Result());
}

TEST(RtspClient, LogsInAgainWhenTheNonceExpiresAndPrintsNoSecret) {
    testing::internal::CaptureStdout();
    Session session;
    session.Answer(401, Challenge("nonce=\"s\", algorithm=SHA-256") + Challenge("nonce=\"one\""));
    const std::string ha2 = HashToHex(Md5("DESCRIBE:rtsp://cam:554/multicastStream1"));
    const std::string digest = HashToHex(Md5(kHa1 + ":one:" + ha2));
    EXPECT_TRUE(session.Asked(R"(Authorization: Digest username="admin", realm="cam", nonce="one", )"
                              R"(uri="rtsp://cam:554/multicastStream1", response=")" +
                              digest + "\"\r\n"));
    session.Play(kSdp + "k=clear:" + kHa1);

    session.Wait(10s);
    session.Answer(401, Challenge("nonce=\"two\""));
    session.Answer(401, Challenge("nonce=\"three\", stale=TRUE, qop=\"auth-int,auth\""));
    session.Answer(200);
    session.Wait(5s);
    const std::string clientNonce =
        session.requests.back().substr(session.requests.back().find("cnonce=") + 8, 16);
    EXPECT_TRUE(session.Asked("qop=auth, nc=00000002"));
    EXPECT_TRUE(session.Asked(HashToHex(Md5(kHa1 + ":three:00000002:" + clientNonce +
                                            ":auth:" + HashToHex(Md5("GET_PARAMETER:rtsp://cam/base/"))))));
    EXPECT_FALSE(session.client.Result());

    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[URL:\"rtsp://cam:554/multicastStream1\"]: Started playing session...\n"), log.npos);
    for (const std::string& secret : {kHa1, digest}) EXPECT_EQ(log.find(secret), log.npos);
}

TEST(RtspClient, ReportsHowItEnded) {
    const struct {
        const char* name;
        StreamErrorCode result;
        const char* lastRequest;
        void (*run)(Session&);
    } cases[] = {
        {"refused connection", STREAM_ERR_CONNECT, "DESCRIBE",
         [](Session& s) { s.client.Channel().OnClosed(); }},
        {"no connection in time", STREAM_ERR_CONNECT, "DESCRIBE", [](Session& s) { s.Wait(10s); }},
        {"mute server", STREAM_ERR_DEVICE, "DESCRIBE",
         [](Session& s) {
             s.client.Channel().OnConnected();
             s.Wait(10s);
         }},
        {"wrong password", STREAM_ERR_AUTH, "nonce=\"1\"",
         [](Session& s) {
             s.Answer(401, Challenge("nonce=1"));
             s.Answer(401, Challenge("nonce=2"));
         }},
        {"Basic only", STREAM_ERR_AUTH, "CSeq: 1",
         [](Session& s) { s.Answer(401, "WWW-Authenticate: Basic realm=\"cam\"\r\n"); }},
        {"no such stream", STREAM_ERR_DEVICE, "DESCRIBE", [](Session& s) { s.Answer(404); }},
        {"no SDP", STREAM_ERR_DEVICE, "DESCRIBE", [](Session& s) { s.Answer(200, "", "<html>"); }},
        {"no media", STREAM_ERR_DEVICE, "DESCRIBE", [](Session& s) { s.Answer(200, "", "v=0"); }},
        {"no SETUP succeeds", STREAM_ERR_DEVICE, "SETUP",
         [](Session& s) {
             s.Answer(200, "", kSdp);
             s.Answer(461);
             s.Answer(461);
         }},
        {"one SETUP succeeds, PLAY fails", STREAM_ERR_DEVICE, "TEARDOWN",
         [](Session& s) {
             s.Answer(200, "", kSdp);
             s.Answer(461);
             s.Answer(200, kSetUp);
             EXPECT_TRUE(s.Asked("PLAY"));
             s.Answer(500);
         }},
        {"refused keep-alive", STREAM_ERR_DEVICE, "TEARDOWN",
         [](Session& s) {
             s.Play();
             s.Wait(10s);
             s.Answer(454);
         }},
        {"keep-alives are ignored, and later the media stops", STREAM_ERR_DEVICE, "TEARDOWN",
         [](Session& s) {
             s.Play();
             s.Wait(60s, true);
             EXPECT_FALSE(s.client.Result());
             s.Wait(3s);
         }},
        {"answers but no media", STREAM_ERR_DEVICE, "TEARDOWN",
         [](Session& s) {
             s.Play();
             for (int period = 0; period < 6; ++period) {
                 s.Answer(200);
                 s.Wait(5s);
             }
         }},
        {"duration", STREAM_ERR_NONE, "TEARDOWN",
         [](Session& s) {
             s.Play(kSdp + "a=range:npt=0-3");
             s.Wait(4900ms);
             EXPECT_FALSE(s.client.Result());
             s.Wait(100ms);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        c.run(session);
        session.client.Poll(session.now);
        EXPECT_EQ(session.client.Result(), c.result);
        EXPECT_TRUE(session.Asked(c.lastRequest)) << session.requests.back();
    }
}

TEST(RtspClient, AsksAgainWhenTheServerClosesAfterAnAnswer) {
    Session session;
    session.Feed(401, Challenge("nonce=1"));
    session.client.Channel().OnClosed();
    session.Wait(100ms);
    EXPECT_EQ(session.requests.size(), 2u);

    // This time the next request is already out when the close is seen.
    session.Answer(200, "", kSdp);
    session.client.Channel().OnClosed();
    session.Wait(100ms);
    EXPECT_EQ(session.requests.size(), 4u);
    EXPECT_TRUE(session.Asked("multicastStream1/v"));

    session.client.Channel().OnClosed();
    session.Wait(100ms);
    EXPECT_EQ(session.client.Result(), STREAM_ERR_DEVICE);
}

TEST(RtspClient, DeliversWhatIsHeldBackAtByeAndEndsWithTheLastOne) {
    Session session;
    session.Play();
    session.wires[0].waiting = {RtpDatagram(96, 1, 0, {0x65, 1}), RtpDatagram(96, 3, 3600, {0x41, 1}),
                                ByeDatagram()};
    session.Wait(100ms);
    EXPECT_EQ(session.frames.video.size(), 2u);
    EXPECT_FALSE(session.client.Result());

    session.wires[1].waiting = {RtpDatagram(8, 1, 0, {1}), RtpDatagram(13, 2, 160, {1}), ByeDatagram()};
    session.Wait(100ms);
    ASSERT_EQ(session.frames.audio.size(), 1u);
    EXPECT_EQ(session.frames.audio[0].ptsMs, 14'319'582 + 100);
    EXPECT_EQ(session.client.Result(), STREAM_ERR_NONE);
    EXPECT_TRUE(session.Asked("PLAY"));
}

TEST(RtspClient, FollowsAMulticastDescriptionWithAnAbsoluteRange) {
    Session session;
    session.Answer(200, "",
                   "c=IN IP4 239.0.0.1/1\na=range:clock=20240101T120000Z-\nm=audio 6000 RTP/AVP 0\n");
    EXPECT_TRUE(session.Asked("Transport: RTP/AVP;multicast;port=6000-6001\r\n"));
    session.Answer(200, "Transport: RTP/AVP;multicast;destination=239.0.0.2;port=6002-6003\r\n");
    EXPECT_EQ(session.group, "239.0.0.2");
    EXPECT_EQ(session.wires.back().port, 6002);
    EXPECT_TRUE(session.Asked("Range: clock=20240101T120000Z-\r\n"));
}

}  // namespace
