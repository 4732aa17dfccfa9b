#include "stream/multipart/stream_login.h"

#include <gtest/gtest.h>

#include "stream/multipart/multipart_fixtures.h"
#include "stream/scripted_connection.h"

namespace {

constexpr char kChallenge[] =
    "HTTP/1.0 401 Unauthorized\r\n"
    "WWW-Authenticate: Digest realm=\"old\", nonce=\"n-old\"\r\n"
    "www-authenticate: Digest realm=\"cam\", qop=\"auth\", nonce=\"n0\", opaque=\"op\"\r\n\r\n";

StreamLoginSettings Settings() {
    StreamLoginSettings settings;
    settings.head = {"10.0.0.5", 80, "", ""};
    settings.credentials = {"admin", "secret"};
    settings.originalPwd = "original";
    settings.fallbackPwd = "fallback";
    return settings;
}

StreamOutcome Login(const std::string& answers, MediaKeyState& key, std::string* sent = nullptr) {
    ScriptedConnection camera({answers});
    EXPECT_EQ(camera.Open(), SOCK_OK);
    const StreamOutcome outcome = StreamLogin(camera, Settings(), key);
    if (sent) *sent = camera.requests[0];
    return outcome;
}

TEST(StreamLogin, AnswersTheLastChallengeOnceOnTheSameConnection) {
    MediaKeyState key;
    std::string sent;
    const StreamOutcome outcome = Login(std::string(kChallenge) + kSessionOk, key, &sent);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.status, STREAM_ERR_NONE);
    const std::string head = BuildStreamRequest(Settings().head, "");
    ASSERT_TRUE(sent.starts_with(head));
    const std::string second = sent.substr(head.size());
    EXPECT_TRUE(
        second.starts_with(head.substr(0, head.size() - 2) +
                           "Authorization: Digest username=\"admin\", realm=cam,nonce=n0, uri=/stream, "
                           "response="))
        << second;
    EXPECT_NE(second.find(", opaque=op, qop=auth, nc=00000001, cnonce="), std::string::npos) << second;
}

TEST(StreamLogin, TheAcceptanceCarriesTheKeyExchange) {
    MediaKeyState key;
    key.BeginSession();
    const StreamOutcome outcome =
        Login("HTTP/1.0 200 OK\r\nKey-Exchange: username=\"operator\" nonce=\"abc\"\r\n\r\n", key);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(key.user, "operator");
    EXPECT_EQ(key.nonce, "abc");
    MediaKeyState expected{"operator", "abc"};
    DeriveMediaKey(expected, "original", "fallback");
    EXPECT_EQ(key.key, expected.key);
    EXPECT_EQ(key.iv, expected.iv);
}

// A failed login never passes as success.
TEST(StreamLogin, EveryFailureHasItsResult) {
    struct Case {
        const char* what;
        std::string answers;
        int32_t result;
        StreamErrorCode status;
    };
    const std::string refused = "HTTP/1.0 401 Unauthorized\r\n\r\n";
    const Case cases[] = {
        {"no answer", "", SOCK_ERR_CLOSED, STREAM_ERR_CONNECT},
        {"no challenge", refused, SOCK_ERR_AUTH, STREAM_ERR_AUTH},
        {"refused twice", kChallenge + refused, SOCK_ERR_AUTH, STREAM_ERR_AUTH},
        {"busy", "HTTP/1.0 503 Busy\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_UNAVAILABLE},
        {"bandwidth", "HTTP/1.0 453 x\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_BANDWIDTH},
        {"limit", "HTTP/1.0 429 x\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_LIMIT},
        {"another status", "HTTP/1.0 500 x\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_AUTH},
        {"another version", "HTTP/1.1 200 OK\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_AUTH},
        {"no code", "HTTP/1.0 OK\r\n\r\n", SOCK_ERR_PROTOCOL, STREAM_ERR_AUTH},
        {"cut acceptance", "HTTP/1.0 200 OK\r\nServer: x", SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE},
        {"cut challenge", "HTTP/1.0 401 No\r\nWWW-Auth", SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE},
        {"over-long header", "HTTP/1.0 200 OK\r\nKey-Exchange: " + std::string(600, 'k') + "\r\n\r\n",
         SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE},
    };
    for (const Case& each : cases) {
        MediaKeyState key;
        const StreamOutcome outcome = Login(each.answers, key);
        EXPECT_EQ(outcome.result, each.result) << each.what;
        EXPECT_EQ(outcome.status, each.status) << each.what;
    }
}

TEST(RequestStream, TheResponseGivesTheSessionOrItsFailure) {
    struct Case {
        const char* what;
        std::string answer;
        int32_t result;
        StreamErrorCode status;
    };
    const std::string stray = std::string(600, 's');
    const Case cases[] = {
        {"session",
         JsonPart(1, R"({"type":"response","seq":1,"params":{"error_code":0,"session_id":"4711"}})"), 4711,
         STREAM_ERR_NONE},
        {"unavailable", JsonPart(1, R"({"type":"response","params":{"error_code":-52406}})"), SOCK_ERR_DEVICE,
         STREAM_ERR_UNAVAILABLE},
        {"limit", JsonPart(1, R"({"type":"response","params":{"error_code":-52405}})"), SOCK_ERR_DEVICE,
         STREAM_ERR_LIMIT},
        {"bandwidth", JsonPart(1, R"({"type":"response","params":{"error_code":-52408}})"), SOCK_ERR_DEVICE,
         STREAM_ERR_BANDWIDTH},
        {"device error", JsonPart(1, R"({"type":"response","params":{"error_code":-1}})"), SOCK_ERR_DEVICE,
         STREAM_ERR_DEVICE},
        {"no session", JsonPart(1, R"({"type":"response","params":{"error_code":0}})"), SOCK_ERR_JSON,
         STREAM_ERR_DEVICE},
        {"negative session", JsonPart(1, R"({"type":"response","session_id":"-3"})"), SOCK_ERR_JSON,
         STREAM_ERR_DEVICE},
        {"not a response", JsonPart(1, R"({"type":"notification","session_id":"1"})"), SOCK_ERR_JSON,
         STREAM_ERR_DEVICE},
        {"no length", "----device-stream-boundary--\r\nContent-Type: application/json\r\n\r\n{}\r\n",
         SOCK_ERR_JSON, STREAM_ERR_DEVICE},
        {"too long", JsonPart(1, R"({"type":"response","session_id":"5","x":")" + stray + "\"}"),
         SOCK_ERR_JSON, STREAM_ERR_DEVICE},
        {"cut", "----device-stream-boundary--\r\nContent-Length: 50\r\n\r\n{\"type\"", SOCK_ERR_CLOSED,
         STREAM_ERR_DEVICE},
        {"nothing", "", SOCK_ERR_PROTOCOL, STREAM_ERR_DEVICE},
    };
    for (const Case& each : cases) {
        ScriptedConnection camera({each.answer});
        ASSERT_EQ(camera.Open(), SOCK_OK);
        const StreamOutcome outcome = RequestStream(camera, "request part");
        EXPECT_EQ(camera.requests[0], "request part") << each.what;
        EXPECT_EQ(outcome.result, each.result) << each.what;
        EXPECT_EQ(outcome.status, each.status) << each.what;
    }
}

// A download's response may leave the session out; the rest is judged as for a stream.
TEST(RequestStream, ADownloadNeedsNoSessionNamed) {
    const struct {
        std::string answer;
        int32_t result;
        std::optional<int32_t> session;
    } cases[] = {
        {JsonPart(1, R"({"type":"response","params":{"error_code":0}})"), SOCK_OK, std::nullopt},
        {JsonPart(1, R"({"type":"response","session_id":"12"})"), 12, 12},
        {JsonPart(1, R"({"type":"response","params":{"error_code":-1}})"), SOCK_ERR_DEVICE, std::nullopt},
        {JsonPart(1, R"({"type":"notification"})"), SOCK_ERR_JSON, std::nullopt},
    };
    for (const auto& c : cases) {
        ScriptedConnection camera({c.answer});
        ASSERT_EQ(camera.Open(), SOCK_OK);
        const StreamAnswer answer = RequestDownloadStream(camera, "request part");
        EXPECT_EQ(answer.outcome.result, c.result) << c.answer;
        EXPECT_EQ(answer.sessionId, c.session) << c.answer;
    }
}

}  // namespace
