#include "stream/talk/talk_login.h"

#include <gtest/gtest.h>

#include "stream/scripted_connection.h"

namespace {

constexpr char kOk[] = "HTTP/1.0 200 OK\r\nServer: Streamd,02-00-00-AB-CD-EF\r\n\r\n";
constexpr char kChallenge[] =
    "HTTP/1.0 401 Unauthorized\r\nServer: Streamd,02-00-00-AB-CD-EF\r\n"
    "WWW-Authenticate: Digest realm=\"cam\", qop=\"auth\", nonce=\"n0\", opaque=\"op\"\r\n\r\n";

std::string JsonPart(const std::string& json, const std::string& session = "") {
    return "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(json.size()) + "\r\n" + session + "\r\n" + json + "\r\n";
}

const std::string kTalkRequest =
    JsonPart(R"({"type":"request","seq":0,"params":{"method":"get","talk":{"mode":"half_duplex"}}})");

// The camera's answer to a request, as its other parts come: a head, then the JSON on a line.
std::string Response(const std::string& json) {
    return "----device-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(json.size()) + "\r\n\r\n" + json + "\r\n";
}

TalkLoginSettings Settings(int32_t authType = 1) {
    return {
        .host = "10.0.0.5", .port = 80, .authType = authType, .speakType = 6, .credentials = {"admin", "pw"}};
}

std::string StreamHead() {
    return "POST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\nConnection: keep-alive\r\n"
           "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n\r\n";
}

TEST(TalkLogin, AnswersOneChallengeThenAsksForTalkAndReadsTheWholeSessionId) {
    ScriptedConnection camera(
        {kChallenge + std::string(kOk) + Response(R"({"type":"notification"})") +
         Response(R"({"type":"response","seq":0,"params":{"error_code":0,"session_id":"4711"}})")});
    const TalkLoginOutcome outcome = TalkLogin(camera, Settings());
    EXPECT_EQ(outcome.result, static_cast<int32_t>(kTalkRequest.size()));
    EXPECT_EQ(outcome.sessionId, 4711);
    EXPECT_EQ(outcome.status, STREAM_ERR_NONE);

    const std::string& sent = camera.requests.at(0);
    ASSERT_TRUE(sent.starts_with(StreamHead())) << sent;
    const std::string digestHead = sent.substr(StreamHead().size());
    EXPECT_TRUE(
        digestHead.starts_with("POST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\nAuthorization: Digest "
                               "username=\"admin\", realm=cam, nonce=n0, uri=/stream, response="))
        << digestHead;
    EXPECT_NE(digestHead.find(", opaque=op, qop=auth, nc=00000001, cnonce="), std::string::npos);
    EXPECT_TRUE(digestHead.ends_with(
        "\r\nContent-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: "
        "-1\r\n\r\n" +
        kTalkRequest))
        << digestHead;
}

TEST(TalkLogin, TheOlderSpeakerInterfaceSendsBasicCredentialsAndNoRequest) {
    for (const auto& [speakType, path] : {std::pair{6, "wavpcmblock"}, std::pair{1, "mpegmp2block"}}) {
        ScriptedConnection camera({kOk + Response(R"({"type":"response","params":{"session_id":"12"}})")});
        TalkLoginSettings settings = Settings(0);
        settings.speakType = speakType;
        const TalkLoginOutcome outcome = TalkLogin(camera, settings);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.sessionId, 12);
        EXPECT_EQ(camera.requests.at(0),
                  std::string("POST /speaker/audio/") + path +
                      " HTTP/1.1\r\nHost: 10.0.0.5:80\r\nContent-Type: "
                      "multipart/x-mixed-replace;boundary=audio-boundary--\r\nAuthorization: Basic "
                      "YWRtaW46cHc=\r\n\r\n");
    }
}

TEST(TalkLogin, EveryRefusalHasItsResult) {
    struct Case {
        const char* what;
        int32_t authType;
        std::string answers;
        int32_t result;
        StreamErrorCode status;
    };
    const std::string busy = "HTTP/1.0 503 Busy\r\nServer: x\r\n\r\n";
    const Case cases[] = {
        {"no answer", 1, "", SOCK_ERR_CLOSED, STREAM_ERR_NONE},
        {"older refused", 0, "HTTP/1.0 401 No\r\n\r\n", TALK_ERR_AUTH, STREAM_ERR_AUTH},
        {"too many", 1, kChallenge + std::string("HTTP/1.0 429 x\r\n\r\n"), TALK_ERR_PROTOCOL,
         STREAM_ERR_LIMIT},
        {"busy", 1, kChallenge + busy, TALK_ERR_REFUSED, STREAM_ERR_UNAVAILABLE},
        {"busy, cut short", 1, kChallenge + std::string("HTTP/1.0 503 Busy\r\n"), TALK_ERR_PROTOCOL,
         STREAM_ERR_UNAVAILABLE},
        {"wrong password", 1, kChallenge + std::string(kChallenge), TALK_ERR_AUTH, STREAM_ERR_AUTH},
        {"device error", 1, kOk + Response(R"({"type":"response","params":{"error_code":-52406}})"),
         TALK_ERR_REFUSED, STREAM_ERR_UNAVAILABLE},
        {"long device error", 1, kOk + Response(R"({"type":"RESPONSE","params":{"error_code":-5240800}})"),
         TALK_ERR_REFUSED, STREAM_ERR_DEVICE},
        {"no response", 1, kOk + std::string("----device-stream-boundary--\r\n"), TALK_ERR_PROTOCOL,
         STREAM_ERR_NONE},
    };
    for (const Case& c : cases) {
        ScriptedConnection camera({c.answers});
        const TalkLoginOutcome outcome = TalkLogin(camera, Settings(c.authType));
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.status, c.status) << c.what;
    }
}

TEST(TalkLogin, InTheCloudOnlyTheConfiguredCameraIsTalkedTo) {
    for (const auto& [mac, result] :
         {std::pair{"02-00-00-ab-cd-ef", 0}, std::pair{"02-00-00-00-00-01", -999}}) {
        ScriptedConnection camera(
            {kChallenge + std::string(kOk) + Response(R"({"type":"response","params":{"session_id":"3"}})")});
        TalkLoginSettings settings = Settings();
        settings.cloud = true;
        settings.cloudMac = mac;
        EXPECT_EQ(TalkLogin(camera, settings).result < 0 ? -999 : 0, result) << mac;
    }
}

TEST(UploadClip, SendsTheClipInPartsOfTheSessionThenStops) {
    const std::string accepted = "HTTP/1.0 200 OK\r\n\r\n";
    ScriptedConnection camera({accepted + Response(R"({"type":"response","params":{"session_id":"4711"}})") +
                               Response(R"({"type":"response","params":{"error_code":0}})")});
    Bytes clip(2500);
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(UploadClip(camera, "10.0.0.5", 80, clip), 0);

    std::string expected =
        StreamHead() +
        JsonPart(R"({"type":"request","seq":0,"params":{"method":"get","upload":{"for":"usr_def_audio"}}})");
    for (size_t offset = 0; offset < clip.size(); offset += 1024) {
        const size_t length = std::min<size_t>(1024, clip.size() - offset);
        expected +=
            "----client-stream-boundary--\r\nContent-Type: audio/alaw\r\nX-Session-Id: "
            "4711\r\nContent-Length: " +
            std::to_string(length) + "\r\n\r\n";
        expected.append(clip.begin() + static_cast<long>(offset),
                        clip.begin() + static_cast<long>(offset + length));
        expected += "\r\n";
    }
    expected += JsonPart(R"({"type":"request","seq":1,"params":{"method":"do","stop":"null"}})",
                         "X-Session-Id: 4711\r\n") +
                "----client-stream-boundary--\r\n";
    EXPECT_TRUE(camera.requests.at(0) == expected);
}

TEST(UploadClip, ARefusalOrABrokenSessionSendsNoAudio) {
    const std::string accepted = "HTTP/1.0 200 OK\r\n\r\n";
    const struct {
        std::string answers;
        int32_t result;
    } cases[] = {
        {"", -1},
        {accepted + Response(R"({"type":"response","params":{"error_code":-52407}})"), -52407},
        {accepted + "----device-stream-boundary--\r\n", -1},
        // A refused login is the end: no response is waited for, even when one would come.
        {"HTTP/1.0 401 Unauthorized\r\n\r\n" + Response(R"({"type":"response","params":{"error_code":0}})"),
         -1},
        {"HTTP/1.0 503 Service Unavailable\r\n\r\n" + Response(R"({"type":"response"})"), -1},
    };
    for (const auto& c : cases) {
        ScriptedConnection camera({c.answers});
        EXPECT_EQ(UploadClip(camera, "10.0.0.5", 80, Bytes(10, 0x55)), c.result);
        ASSERT_FALSE(camera.requests.empty());
        EXPECT_EQ(camera.requests[0].find("audio/alaw"), std::string::npos);
    }
}

}  // namespace
