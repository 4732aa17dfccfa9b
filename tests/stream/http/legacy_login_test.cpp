#include "stream/http/legacy_login.h"

#include <gtest/gtest.h>

#include "stream/scripted_connection.h"

namespace {

constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n";
constexpr char kChallenge[] =
    "HTTP/1.1 401 Unauthorized\r\nServer: Streamd 1.0,AABBCCDDEEFF\r\n"
    "WWW-Authenticate: Digest realm=\"cam\", qop=\"auth\", nonce=\"n0\", opaque=\"op\"\r\n\r\n";

LegacyLoginSettings Settings() {
    LegacyLoginSettings settings;
    settings.host = "10.0.0.5";
    settings.port = 80;
    settings.credentials = {"admin", "secret"};
    return settings;
}

TEST(LegacyLogin, AnswersADigestChallengeOnceOnANewConnection) {
    ScriptedConnection camera({kChallenge, kOk});
    const LoginOutcome outcome = LegacyLogin(camera, Settings());

    ASSERT_EQ(camera.requests.size(), 2u);
    EXPECT_EQ(camera.requests[0],
              "GET /stream/video/h264?resolution=vga HTTP/1.1\r\nHost: 10.0.0.5:80\r\n\r\n");
    const std::string& second = camera.requests[1];
    EXPECT_TRUE(
        second.starts_with("GET /stream/video/h264?resolution=vga HTTP/1.1\r\nHost: 10.0.0.5:80\r\n"
                           "Authorization: Digest username=\"admin\", realm=cam, nonce=n0, "
                           "uri=/stream/video/h264, response="))
        << second;
    EXPECT_NE(second.find(", opaque=op, qop=auth, nc=00000001, cnonce="), std::string::npos) << second;
    EXPECT_EQ(outcome.result, static_cast<int32_t>(second.size()));
    EXPECT_EQ(outcome.status, STREAM_ERR_NONE);
}

TEST(LegacyLogin, NamesTheClientAndTheResolution) {
    LegacyLoginSettings settings = Settings();
    settings.codec = VIDEO_CODEC_MJPEG;
    settings.resolution = 7;
    settings.authType = AUTH_BASIC;
    settings.clientModel = "page";
    settings.clientMac = "0a1b2c3d4e5f";
    ScriptedConnection camera({kOk});
    EXPECT_EQ(LegacyLogin(camera, settings).status, STREAM_ERR_NONE);
    EXPECT_EQ(camera.requests[0],
              "GET /stream/video/mjpeg?resolution=vga HTTP/1.1\r\nHost: 10.0.0.5:80\r\n"
              "Authorization: Basic YWRtaW46c2VjcmV0\r\nX-Client-Model: page\r\n"
              "X-Client-UUID: 00000000-0000-0000-0000-0a1b2c3d4e5f\r\n\r\n");
}

TEST(LegacyLogin, EveryFailureIsReportedAsOne) {
    struct Case {
        const char* what;
        int32_t authType;
        std::vector<std::string> answers;
        int32_t result;
        StreamErrorCode status;
        size_t connections;
    };
    const std::string refused = "HTTP/1.1 401 Unauthorized\r\n\r\n";
    const Case cases[] = {
        {"Basic refused", AUTH_BASIC, {refused}, SOCK_ERR_AUTH, STREAM_ERR_AUTH, 1},
        {"Digest refused twice", AUTH_DIGEST, {kChallenge, refused}, SOCK_ERR_AUTH, STREAM_ERR_AUTH, 2},
        {"no challenge", AUTH_DIGEST, {refused, refused}, SOCK_ERR_AUTH, STREAM_ERR_AUTH, 2},
        {"busy twice",
         AUTH_DIGEST,
         {"HTTP/1.1 503 Busy\r\n\r\n", "HTTP/1.1 503 Busy\r\n\r\n"},
         SOCK_ERR_DEVICE,
         STREAM_ERR_UNAVAILABLE,
         2},
        {"busy once", AUTH_DIGEST, {"HTTP/1.1 503 Busy\r\n\r\n", kOk}, 0, STREAM_ERR_NONE, 2},
        {"bandwidth",
         AUTH_DIGEST,
         {"HTTP/1.1 453 x\r\n\r\n", "HTTP/1.1 453 x\r\n\r\n"},
         SOCK_ERR_PROTOCOL,
         STREAM_ERR_BANDWIDTH,
         2},
        {"limit",
         AUTH_DIGEST,
         {"HTTP/1.1 429 x\r\n\r\n", "HTTP/1.1 429 x\r\n\r\n"},
         SOCK_ERR_PROTOCOL,
         STREAM_ERR_LIMIT,
         2},
        {"no camera", AUTH_DIGEST, {}, SOCK_ERR_CLOSED, STREAM_ERR_CONNECT, 0},
        {"no answer", AUTH_DIGEST, {""}, SOCK_ERR_CLOSED, STREAM_ERR_CONNECT, 1},
        {"cut in the headers",
         AUTH_DIGEST,
         {"HTTP/1.1 200 OK\r\nServer: x"},
         SOCK_ERR_PROTOCOL,
         STREAM_ERR_CONNECT,
         1},
        {"cut in the challenge",
         AUTH_DIGEST,
         {"HTTP/1.1 401 No\r\nWWW-Auth"},
         SOCK_ERR_PROTOCOL,
         STREAM_ERR_CONNECT,
         1},
    };
    for (const Case& each : cases) {
        LegacyLoginSettings settings = Settings();
        settings.authType = each.authType;
        ScriptedConnection camera(each.answers);
        const LoginOutcome outcome = LegacyLogin(camera, settings);
        if (each.result == 0) {
            EXPECT_GT(outcome.result, 0) << each.what;
        } else {
            EXPECT_EQ(outcome.result, each.result) << each.what;
        }
        EXPECT_EQ(outcome.status, each.status) << each.what;
        EXPECT_EQ(camera.requests.size(), each.connections) << each.what;
    }
}

TEST(LegacyLogin, WithCloudTheCameraMustBeTheConfiguredOne) {
    const struct {
        const char* server;
        const char* mac;
        StreamErrorCode status;
    } cases[] = {
        {"Streamd 1.0,AABBCCDDEEFF", "aabbccddeeff", STREAM_ERR_NONE},
        {"Streamd 1.0,AABBCCDDEEFF", "001122334455", STREAM_ERR_AUTH},
        {"Streamd 1.0,AABBCCDDEEFF:0123456789", "AABBCCDDEEFF:0123", STREAM_ERR_NONE},  // 17 characters
        {"Streamd 1.0,", "aabbccddeeff", STREAM_ERR_AUTH},  // an empty identity is another camera
        {"Streamd 1.0", "aabbccddeeff", STREAM_ERR_NONE},   // no identity to compare
        {"lighttpd", "aabbccddeeff", STREAM_ERR_NONE},
    };
    for (const auto& c : cases) {
        LegacyLoginSettings settings = Settings();
        settings.cloud = true;
        settings.cloudMac = c.mac;
        std::string challenge = kChallenge;
        challenge.replace(challenge.find("Streamd"), std::string_view("Streamd 1.0,AABBCCDDEEFF").size(),
                          c.server);
        ScriptedConnection camera({challenge, kOk});
        EXPECT_EQ(LegacyLogin(camera, settings).status, c.status) << c.server << " " << c.mac;
    }
}

TEST(LegacyLogin, StatusCodeComesFromItsPlaceInTheLine) {
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 200 OK"), "200");
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 20"), "");
}

}  // namespace

namespace {

TEST(LegacyLogin, TheOlderPlaybackFormAsksOnOneConnectionAndReadsTheSession) {
    LegacyLoginSettings settings = Settings();
    settings.playback =
        LegacyPlayback{.clientId = 7, .startTime = 1'700'000'000, .eventTypes = "1,2", .scale = "2/1"};
    const std::string response =
        std::string(kChallenge) + kOk + "--device-boundary--\r\n" +
        R"({"type":"response","seq":"1","params":{"error_code":0,"session_id":123456}})"
        "\r\n";
    ScriptedConnection camera({response});
    const LoginOutcome outcome = LegacyLogin(camera, settings);

    ASSERT_EQ(camera.requests.size(), 1u);
    const std::string& sent = camera.requests[0];
    EXPECT_TRUE(
        sent.starts_with("POST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\nConnection: keep-alive\r\n"
                         "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\n"
                         "Content-Length: -1\r\n\r\nPOST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\n"
                         "Authorization: Digest username=\"admin\""))
        << sent;
    EXPECT_NE(sent.find(", uri=/stream, response="), std::string::npos);
    EXPECT_NE(
        sent.find(R"("playback":{"client_id":7,"channels":[0],"start_time":"1700000000","event_type":[1,2],)"
                  R"("media_type":1,"scale":"2/1"}}})"),
        std::string::npos)
        << sent;
    EXPECT_EQ(outcome.status, STREAM_ERR_NONE);
    EXPECT_EQ(outcome.sessionId, 123456) << "the whole id, not its first characters";
}

TEST(LegacyLogin, ACameraErrorCodeEndsTheOlderPlaybackLogin) {
    const std::pair<int32_t, StreamErrorCode> cases[] = {{-52405, STREAM_ERR_LIMIT},
                                                         {-52407, STREAM_ERR_LIMIT},
                                                         {-52406, STREAM_ERR_UNAVAILABLE},
                                                         {-52408, STREAM_ERR_BANDWIDTH},
                                                         {-1, STREAM_ERR_DEVICE}};
    for (const auto& [code, status] : cases) {
        LegacyLoginSettings settings = Settings();
        settings.playback = LegacyPlayback{};
        ScriptedConnection camera({std::string(kOk) + R"({"type":"response","params":{"error_code":)" +
                                   std::to_string(code) + "}}\r\n"});
        const LoginOutcome outcome = LegacyLogin(camera, settings);
        EXPECT_EQ(outcome.result, SOCK_ERR_DEVICE) << code;
        EXPECT_EQ(outcome.status, status) << code;
    }
}

}  // namespace
