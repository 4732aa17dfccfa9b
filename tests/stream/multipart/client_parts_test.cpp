#include "stream/multipart/client_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientParts, TheRequestHeadNamesTheClientThenTheAuthorization) {
    StreamHeadSettings head{"10.0.0.5", 80, "", ""};
    EXPECT_EQ(
        BuildStreamRequest(head, ""),
        "POST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\nConnection: keep-alive\r\n"
        "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n\r\n");
    head.clientModel = "PC-page";
    head.clientMac = "0a1b2c3d4e5f";
    EXPECT_EQ(BuildStreamRequest(head, "Digest username=\"u\""),
              "POST /stream HTTP/1.1\r\nHost: 10.0.0.5:80\r\nConnection: keep-alive\r\n"
              "Content-Type: multipart/mixed;boundary=--client-stream-boundary--\r\nContent-Length: -1\r\n"
              "X-Client-Model: PC-page\r\nX-Client-UUID: 00000000-0000-0000-0000-0a1b2c3d4e5f\r\n"
              "Authorization: Digest username=\"u\"\r\n\r\n");
}

TEST(ClientParts, ThePreviewRequestKeepsItsBlanksAndItsStrayComma) {
    for (const auto& [resolution, text] : {std::pair{RESOLUTION_VGA, "VGA"},
                                           {RESOLUTION_QVGA, "THIRD"},
                                           {RESOLUTION_HD, "HD"},
                                           {RESOLUTION_THIRD, "THIRD"}}) {
        const std::string json = PreviewRequestJson(3, resolution);
        EXPECT_EQ(json, std::string("{\"type\":\"request\",\"seq\":1,\"params\":{\"method\":\"get\", "
                                    "\"preview\":{\"channels\":[3], \"resolutions\":[\"") +
                            text + "\"],}}}");
        EXPECT_EQ(BuildClientPart(json),
                  "----client-stream-boundary--\r\nContent-Type: application/json\r\n"
                  "Content-Length: " +
                      std::to_string(json.size()) + "\r\n\r\n" + json + "\r\n");
    }
}

TEST(ClientParts, PlaybackAndTheRequestsOfARunningSession) {
    const std::string json = PlaybackRequestJson({7, 1700000000, "1,2", "2/1"});
    EXPECT_EQ(json,
              "{\"type\":\"request\",\"seq\":1,\"params\":{\"method\":\"get\",\"playback\":{\"client_id\":7,"
              "\"channels\":[0],\"start_time\":\"1700000000\",\"event_type\":[1,2],\"media_type\":1,"
              "\"scale\":\"2/1\"}}}");
    EXPECT_EQ(BuildClientPart(json, kPlaybackWindowSize),
              "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(json.size()) + "\r\nX-Data-Window-Size: 40\r\n\r\n" + json + "\r\n");

    const std::string seek =
        "{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"do\",\"play\":{\"start_time\":\"12\","
        "\"scale\":\"1/2\"}}}";
    EXPECT_EQ(PlaySeekPart(4711, 12, "1/2"),
              "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(seek.size()) + "\r\nX-Session-Id: 4711\r\n\r\n" + seek + "\r\n");
    EXPECT_NE(PlayScalePart(4711, "4/1")
                  .find("\r\n\r\n{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"do\",\"play\":{"
                        "\"scale\":"
                        "\"4/1\"}}}\r\n"),
              std::string::npos);
    const std::string ack = "{\"type\":\"notification\",\"params\":{\"event_type\":\"stream_sequence\"}}";
    EXPECT_EQ(SequenceAckPart(9, 5'000'000'000),
              "----client-stream-boundary--\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(ack.size()) + "\r\nX-Session-Id: 9\r\nX-Data-Received: 5000000000\r\n\r\n" +
                  ack + "\r\n");
}

}  // namespace
