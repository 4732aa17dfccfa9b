#include <gtest/gtest.h>

#include "stream/multipart/json_fields.h"
#include "stream/multipart/multipart_fixtures.h"
#include "stream/multipart/part_reader.h"
#include "stream/scripted_connection.h"

namespace {

TEST(PartHeader, TheValuesOfTheKnownNames) {
    struct Case {
        const char* line;
        PartHeader expected;
    };
    const PartHeader initial;
    const auto with = [&](auto change) {
        PartHeader header = initial;
        change(header);
        return header;
    };
    const Case cases[] = {
        {"Content-Type: video/mp2t", with([](PartHeader& h) { h.contentType = PART_VIDEO_TS; })},
        {"Content-Type: image/avc", with([](PartHeader& h) { h.contentType = PART_AVC; })},
        {"Content-Type: video/mp2t; charset=x", initial},
        {"Content-Type: video/mp2", initial},
        {"Content-Length:   -12", with([](PartHeader& h) { h.contentLength = -12; })},
        {"Content-Length: 99999999999", with([](PartHeader& h) { h.contentLength = INT32_MAX; })},
        {"X-Session-Id: 4711abc", with([](PartHeader& h) { h.sessionId = 4711; })},
        {"X-Data-Sequence: -5", with([](PartHeader& h) { h.sequence = -5; })},
        {"X-Video-Frame-Type: 5", with([](PartHeader& h) { h.videoFrameType = 5; })},
        {"X-If-Encrypt: 1", with([](PartHeader& h) { h.encrypted = 1; })},
        // The first name of the list wins, wherever it stands in the line.
        {"X-If-Encrypt: 1 Content-Length: 3", with([](PartHeader& h) { h.contentLength = 3; })},
        {"X-Session-Id 12", initial},
        {"Other: 1", initial},
    };
    for (const Case& each : cases) {
        PartHeader header = initial;
        ApplyPartHeaderLine(header, each.line);
        EXPECT_EQ(header.contentType, each.expected.contentType) << each.line;
        EXPECT_EQ(header.contentLength, each.expected.contentLength) << each.line;
        EXPECT_EQ(header.sessionId, each.expected.sessionId) << each.line;
        EXPECT_EQ(header.sequence, each.expected.sequence) << each.line;
        EXPECT_EQ(header.videoFrameType, each.expected.videoFrameType) << each.line;
        EXPECT_EQ(header.encrypted, each.expected.encrypted) << each.line;
    }
    EXPECT_EQ(GetHeaderValue("Key-Exchange: \t v\r", "Key-Exchange"), "v");
    EXPECT_EQ(GetHeaderValue("Key: " + std::string(511, 'v'), "Key")->size(), 511u);
    EXPECT_EQ(GetHeaderValue("Key: " + std::string(512, 'v'), "Key"), std::nullopt);
}

TEST(PartHeader, ReadsPastOverLongLinesToTheBoundary) {
    const std::string stray = std::string(700, 'x') + "----device-stream-boundary--\r\n";
    ScriptedConnection camera({"junk\r\n" + stray + DevicePart("video/mp2t", "abc", "X-Session-Id: 3\r\n")});
    ASSERT_EQ(camera.Open(), SOCK_OK);
    PartHeader header;
    ASSERT_EQ(ReadPartHeader(camera, header), SOCK_OK);
    EXPECT_EQ(header.contentType, PART_VIDEO_TS);
    EXPECT_EQ(header.contentLength, 3);
    EXPECT_EQ(header.sessionId, 3);

    ScriptedConnection longHeader(
        {"----device-stream-boundary--\r\nX-Long: " + std::string(600, 'v') + "\r\n\r\n"});
    ASSERT_EQ(longHeader.Open(), SOCK_OK);
    EXPECT_EQ(ReadPartHeader(longHeader, header), SOCK_ERR_PROTOCOL);
}

TEST(PartBody, ALongJsonPartIsUsedUpAndRefused) {
    const std::string longJson(600, 'j');
    ScriptedConnection camera({longJson + "\r\n{}\r\n"});
    ASSERT_EQ(camera.Open(), SOCK_OK);
    std::string json;
    EXPECT_EQ(ReadJsonBody(camera, 600, json), SOCK_ERR_JSON);
    EXPECT_EQ(ReadJsonBody(camera, 2, json), SOCK_OK);
    EXPECT_EQ(json, "{}");
}

TEST(Json, ValuesAreSearchedAsTheCamerasWriteThem) {
    struct Case {
        const char* json;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {R"({"session_id":"4711"})", "session_id", "4711"},
        {R"({"error_code":-52406,"x":1})", "error_code", "-52406"},
        {R"({"status": finished})", "status", " finished"},
        {R"({"status":"fini,shed"})", "status", std::nullopt},
        {R"({"status":"a}b"})", "status", std::nullopt},
        {R"({"status":,"x":1})", "status", std::nullopt},
        {R"({"status":""})", "status", std::nullopt},
        {R"({"status" "x"})", "status", std::nullopt},
        {R"({"x":1})", "status", std::nullopt},
        {R"({"session_id":"123456789012345"})", "session_id", std::nullopt},
    };
    for (const Case& each : cases) EXPECT_EQ(GetJsonValue(each.json, each.key, 16), each.value) << each.json;

    EXPECT_TRUE(CheckJsonTypeSeq(R"({"type":"response","seq":1})", "response", -1));
    EXPECT_TRUE(CheckJsonTypeSeq(R"({"seq":1})", "response", -1));
    EXPECT_FALSE(CheckJsonTypeSeq(R"({"type":"notification"})", "response", -1));
    EXPECT_FALSE(CheckJsonTypeSeq(R"({"type" "response"})", "response", -1));
    EXPECT_TRUE(CheckJsonTypeSeq(R"({"type":"response","seq": 12,"x":1})", "response", 12));
    EXPECT_FALSE(CheckJsonTypeSeq(R"({"type":"response","seq":1234567})", "response", 1234567));
}

TEST(Json, TheNewsOfTheCamera) {
    EXPECT_TRUE(IsFinishedStatus(R"({"params":{"status":"finished"}})"));
    EXPECT_TRUE(IsFinishedStatus(R"({"params":{"status":finished}})"));
    EXPECT_FALSE(IsFinishedStatus(R"({"params":{"status":"running"}})"));
    const std::pair<const char*, DeviceNews> cases[] = {
        {R"({"params":{"event_type":"stream_finish","reason":"password_changed"}})", NEWS_KEY_CHANGED},
        {R"({"params":{"event_type":"stream_finish","reason":"media_encrypt_changed"}})", NEWS_KEY_CHANGED},
        {R"({"params":{"event_type":"stream_finish","reason":"reboot"}})", NEWS_STREAM_ENDED},
        {R"({"params":{"event_type":"stream_finish"}})", NEWS_STREAM_ENDED},
        {R"({"params":{"event_type":"motion","error_code":-1}})", NEWS_ERROR},
        {R"({"params":{"error_code":5}})", NEWS_NONE},
        {R"({"params":{}})", NEWS_NONE},
    };
    for (const auto& [json, news] : cases) EXPECT_EQ(ReadDeviceNews(json), news) << json;
}

}  // namespace
