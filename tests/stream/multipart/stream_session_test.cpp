#include "stream/multipart/stream_session.h"

extern "C" {
#include <libavutil/aes.h>
}

#include <gtest/gtest.h>

#include "stream/multipart/multipart_fixtures.h"
#include "stream/scripted_connection.h"
#include "stream/ts/ts_fixtures.h"

namespace {

constexpr int32_t kSession = 4711;
constexpr char kResponse[] = R"({"type":"response","seq":1,"params":{"error_code":0,"session_id":"4711"}})";

struct Host final : IStreamSessionHost {
    bool Stopping() const override { return false; }
    bool AwaitRoom() override { return true; }
    void Pause(uint32_t) override {}
    void OnSessionStarted(int32_t id) override { sessions.push_back(id); }
    void OnFinished() override { finished = true; }
    bool VideoQueueEmpty() override { return video.empty(); }  // no pump takes them
    void ReportStreamStatus(StreamStatus status) override { statuses.push_back(status); }
    void OnVideoFrame(FrameSlot frame) override { video.push_back(std::move(frame)); }
    void OnAudioFrame(FrameSlot frame) override { audio.push_back(std::move(frame)); }
    void OnAudioStreamType(TsStreamType) override {}
    void OnTimeBase(int64_t) override {}

    bool finished = false;
    std::vector<int32_t> sessions;
    std::vector<StreamStatus> statuses;
    std::vector<FrameSlot> video;
    std::vector<FrameSlot> audio;
};

Bytes Picture(uint8_t number) { return PesPacketsOf(0x44, 90'000u * (number + 1), Bytes(300, number)); }

Bytes Encrypt(const MediaKeyState& key, Bytes plain) {
    const size_t padding = 16 - plain.size() % 16;
    plain.resize(plain.size() + padding, static_cast<uint8_t>(padding));
    UniqueHandle<AVAES*, FreeAesContext> aes(av_aes_alloc());
    av_aes_init(aes.Get(), key.key.data(), 128, 0);
    AesBlock iv = key.iv;
    av_aes_crypt(aes.Get(), plain.data(), plain.data(), static_cast<int>(plain.size() / 16), iv.data(), 0);
    return plain;
}

std::string MediaPart(int64_t sequence, int32_t frameType, ByteSpan body, bool encrypted = false,
                      int32_t session = kSession) {
    return DevicePart("video/mp2t", AsText(body),
                      Format("X-Session-Id: %d\r\nX-Data-Sequence: %lld\r\nX-Video-Frame-Type: %d\r\n"
                             "X-If-Encrypt: %d\r\n",
                             session, static_cast<long long>(sequence), frameType, encrypted ? 1 : 0));
}

struct Outcome {
    SessionEnd end;
    Host host;
    std::string sent;
};

Outcome RunSession(const std::string& camera, SessionKind kind = SESSION_PREVIEW,
                   const std::string& fallback = "fb") {
    ScriptedConnection connection({camera});
    StreamSessionSettings settings;
    settings.kind = kind;
    settings.login.head = {"cam", 80, "", ""};
    settings.login.originalPwd = "original";
    settings.login.fallbackPwd = fallback;
    settings.requestPart = "request";
    MediaKeyState key;
    Outcome run{{STREAM_ERR_CONNECT}, {}, {}};
    run.end = RunStreamSession(connection, settings, key, run.host);
    if (!connection.requests.empty()) run.sent = connection.requests[0];
    return run;
}

std::string Opening(std::string_view acceptance = kSessionOk) {
    return std::string(acceptance) + JsonPart(kSession, kResponse);
}

TEST(StreamSession, FramesCarryTheSequenceOfTheirPartAndTheTypeOfThePartBefore) {
    const std::string camera =
        Opening() + MediaPart(1, 1, Picture(1)) + MediaPart(2, 0, Picture(2)) +
        MediaPart(3, 0, Picture(9), false, 99) +                      // another session's part is skipped
        DevicePart("image/jpeg", "jpeg", "X-Session-Id: 4711\r\n") +  // and a type not acted upon
        JsonPart(kSession, "{\"x\":\"" + std::string(600, 'x') + "\"}") +  // too long to read
        JsonPart(kSession, R"({"type":"notification","params":{"event_type":"motion"}})") +
        MediaPart(4, 0, Picture(3));
    const Outcome run = RunSession(camera);
    EXPECT_EQ(run.end.result, STREAM_ERR_NONE) << "a preview that breaks is left to reconnection";
    EXPECT_TRUE(run.sent.ends_with("request"));
    EXPECT_EQ(run.host.sessions, std::vector<int32_t>{kSession});
    ASSERT_EQ(run.host.video.size(), 2u);
    EXPECT_EQ(run.host.video[0].payload, Bytes(300, 1));
    EXPECT_EQ(run.host.video[0].sequence, 2);
    EXPECT_EQ(run.host.video[0].frameType, 1);
    EXPECT_EQ(run.host.video[1].payload, Bytes(300, 2));
    EXPECT_EQ(run.host.video[1].sequence, 4);
    EXPECT_EQ(run.host.video[1].frameType, 0);
}

TEST(StreamSession, EncryptedPartsAreDecryptedWithTheAnnouncedKey) {
    for (const auto& [user, password] : {std::pair{"operator", "original"}, {"none", "fb"}}) {
        MediaKeyState key{user, "n1"};
        DeriveMediaKey(key, password, password);
        const std::string acceptance =
            Format("HTTP/1.0 200 OK\r\nKey-Exchange: username=\"%s\" nonce=\"n1\"\r\n\r\n", user);
        const Outcome run = RunSession(Opening(acceptance) + MediaPart(1, 1, Encrypt(key, Picture(1)), true) +
                                       MediaPart(2, 1, Encrypt(key, Picture(2)), true));
        ASSERT_EQ(run.host.video.size(), 1u) << user;
        EXPECT_EQ(run.host.video[0].payload, Bytes(300, 1)) << user;
    }
}

TEST(StreamSession, HowASessionEnds) {
    MediaKeyState fallbackKey{"none", "n1"};
    DeriveMediaKey(fallbackKey, "", "fb");
    const std::string asFallback = "HTTP/1.0 200 OK\r\nKey-Exchange: username=\"none\" nonce=\"n1\"\r\n\r\n";
    const std::string encrypted = MediaPart(1, 1, Encrypt(fallbackKey, Picture(1)), true);
    const std::string keyChanged = JsonPart(
        kSession,
        R"({"type":"notification","params":{"event_type":"stream_finish","reason":"password_changed"}})");
    const std::string finished =
        JsonPart(kSession, R"({"type":"notification","params":{"status":"finished"}})");
    const std::string broken = "----device-stream-boundary--\r\nContent-Length: 10";
    struct Case {
        const char* what;
        SessionKind kind;
        std::string camera;
        std::string fallback;
        StreamErrorCode result;
        std::vector<StreamStatus> statuses;
    };
    const Case cases[] = {
        {"no camera", SESSION_PREVIEW, "", "fb", STREAM_ERR_CONNECT, {}},
        {"refused", SESSION_PLAYBACK, "HTTP/1.0 401 No\r\n\r\n", "fb", STREAM_ERR_AUTH, {}},
        {"device error",
         SESSION_PREVIEW,
         kSessionOk + JsonPart(kSession, R"({"type":"response","params":{"error_code":-52407}})"),
         "fb",
         STREAM_ERR_LIMIT,
         {}},
        {"no fallback password", SESSION_PREVIEW, Opening(asFallback) + encrypted, "", STREAM_ERR_AUTH, {}},
        {"no fallback password", SESSION_PLAYBACK, Opening(asFallback) + encrypted, "", STREAM_ERR_AUTH, {}},
        {"the right fallback",
         SESSION_PLAYBACK,
         Opening(asFallback) + encrypted + keyChanged,
         "fb",
         STREAM_ERR_KEY_CHANGED,
         {STREAM_KEY_CHANGED}},
        {"a wrong key", SESSION_PLAYBACK, Opening(asFallback) + encrypted, "other", STREAM_ERR_DEVICE, {}},
        {"a wrong key", SESSION_PREVIEW, Opening(asFallback) + encrypted, "other", STREAM_ERR_NONE, {}},
        {"key changed",
         SESSION_PREVIEW,
         Opening() + keyChanged,
         "fb",
         STREAM_ERR_KEY_CHANGED,
         {STREAM_KEY_CHANGED}},
        {"broken", SESSION_PLAYBACK, Opening() + broken, "fb", STREAM_ERR_DEVICE, {}},
        {"broken", SESSION_PREVIEW, Opening() + broken, "fb", STREAM_ERR_NONE, {}},
        {"too long",
         SESSION_PLAYBACK,
         Opening() + "----device-stream-boundary--\r\nContent-Length: 5262881\r\n\r\n",
         "fb",
         STREAM_ERR_DEVICE,
         {}},
        {"finished", SESSION_PREVIEW, Opening() + finished + keyChanged, "fb", STREAM_ERR_NONE, {}},
        {"finished",
         SESSION_PLAYBACK,
         Opening() + finished + keyChanged,
         "fb",
         STREAM_ERR_NONE,
         {STREAM_FINISHED}},
        {"camera error",
         SESSION_PREVIEW,
         Opening() + JsonPart(kSession, R"({"params":{"error_code":-3}})") + keyChanged,
         "fb",
         STREAM_ERR_NONE,
         {}},
    };
    for (const Case& each : cases) {
        const Outcome run = RunSession(each.camera, each.kind, each.fallback);
        EXPECT_EQ(run.end.result, each.result) << each.what << " " << int{each.kind};
        EXPECT_EQ(run.host.statuses, each.statuses) << each.what << " " << int{each.kind};
        EXPECT_EQ(run.host.sessions.empty(), each.camera.find(kResponse) == std::string::npos) << each.what;
    }
}

// The pumps report the end once they have shown what is queued.
TEST(StreamSession, PlaybackGoesOnAfterFinishedWhileFramesAreQueued) {
    const std::string finished =
        JsonPart(kSession, R"({"type":"notification","params":{"status":"finished"}})");
    const Outcome run = RunSession(Opening() + MediaPart(1, 1, Picture(1)) + MediaPart(2, 1, Picture(2)) +
                                       finished + MediaPart(3, 1, Picture(3)),
                                   SESSION_PLAYBACK);
    EXPECT_TRUE(run.end.finished);
    EXPECT_TRUE(run.host.finished);
    EXPECT_EQ(run.end.result, STREAM_ERR_DEVICE) << "the connection broke afterwards";
    EXPECT_TRUE(run.host.statuses.empty());
    EXPECT_EQ(run.host.video.size(), 2u);
}

}  // namespace
