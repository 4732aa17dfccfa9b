#include <gtest/gtest.h>

#include "stream/rtsp/rtsp_response.h"
#include "stream/rtsp/sdp.h"

namespace {

TEST(Sdp, ReadsStaticAndDynamicPayloadTypes) {
    const auto session = ParseSdp(
        "v=0\r\nc=IN IP4 239.0.0.1/255\r\na=control:*\r\na=range:npt=10-0:01:00.5\r\n"
        "m=video 5000 RTP/AVP 96 97\r\n"
        "a=fmtp:96 packetization-mode=1; sprop-parameter-sets=ZwE=,aAI=\r\n"
        "a=rtpmap:96 h264/90000\r\na=rtpmap:97 H265/90000\r\na=control:track1\r\n"
        "m=audio 0 RTP/AVP 6\nc=IN IP4 0.0.0.0\na=rtcp-mux\n"
        "m=audio 0 RTP/AVP 98\na=rtpmap:98 PCMA/0");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->duration, 50.5);
    ASSERT_EQ(session->media.size(), 3u);

    const MediaDescription& video = session->media[0];
    EXPECT_EQ(video.codec, "H264");
    EXPECT_EQ(video.control, "track1");
    EXPECT_EQ(video.parameterSets, (std::vector<Bytes>{{0x67, 1}, {0x68, 2}}));
    EXPECT_TRUE(video.multicast);

    const MediaDescription& audio = session->media[1];
    EXPECT_EQ(audio.codec, "DVI4");
    EXPECT_EQ(audio.clockRate, 16'000u);
    EXPECT_TRUE(audio.rtcpMux);
    EXPECT_FALSE(audio.multicast);
    EXPECT_EQ(session->media[2].clockRate, 8000u);
}

TEST(Sdp, ResolvesControlUrls) {
    EXPECT_EQ(ResolveControlUrl("rtsp://c/s/", "*"), "rtsp://c/s/");
    EXPECT_EQ(ResolveControlUrl("rtsp://c/s/", "t"), "rtsp://c/s/t");
    EXPECT_EQ(ResolveControlUrl("rtsp://c/s", "t"), "rtsp://c/s/t");
    EXPECT_EQ(ResolveControlUrl("rtsp://c/s", "RTSP://d/t"), "RTSP://d/t");
}

TEST(RtspResponseReader, ReadsByteByByteAndPassesOverRequests) {
    const std::string text =
        "SET_PARAMETER rtsp://c RTSP/1.0\r\nContent-Length: 2\r\n\r\nxx"
        "RTSP/1.0 200 OK\r\ncontent-length: 3\r\nSession: a;\r\n timeout=5\r\n\r\nv=0\r\n"
        "RTSP/1.0 404 Not Found\n\n";
    RtspResponseReader reader;
    std::vector<RtspResponse> responses;
    for (const char& c : text) {
        reader.Feed({&c, 1});
        if (auto response = reader.Next()) responses.push_back(*response);
    }
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].body, "v=0");
    EXPECT_EQ(responses[0].Find("SESSION"), "a; timeout=5");
    EXPECT_EQ(responses[1].text, "404 Not Found");
}

TEST(RtspResponseReader, RefusesWhatIsNotRtspOrTooLong) {
    for (const std::string& text : {std::string("HTTP/1.1 200 OK\r\n\r\n"), std::string(100'000, 'x'),
                                    std::string("RTSP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n"),
                                    std::string("RTSP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n")}) {
        RtspResponseReader reader;
        reader.Feed(text);
        EXPECT_EQ(reader.Next().value().status, RtspResponse::kNoAnswer);
        EXPECT_FALSE(reader.Next());
    }
}

}  // namespace
