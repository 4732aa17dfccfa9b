#include "stream/download_plan.h"

#include <gtest/gtest.h>

#include "mp4/record_clock.h"

namespace {

TEST(DownloadPlan, APictureAsksForItsOwnTimeAtBothEnds) {
    DownloadRequest request{.type = DOWNLOAD_PICTURE_1,
                            .fileId = "f",
                            .startTime = 10,
                            .endTime = 20,
                            .pictureTime = 15,
                            .eventType = 3,
                            .clientId = 7};
    EXPECT_EQ(
        DownloadRequestJson(request),
        "{\"type\":\"request\",\"seq\":\"1\",\"params\":{\"method\":\"get\",\"download\":{\"client_id\":7,"
        "\"channels\":[0],\"start_time\":\"15\",\"end_time\":\"15\",\"file_id\":\"f\",\"event_type\":[\"3\"],"
        "\"media_type\":1}}}");
    request.type = DOWNLOAD_RECORDING;
    EXPECT_NE(DownloadRequestJson(request).find("\"start_time\":\"10\",\"end_time\":\"20\""),
              std::string::npos);
    EXPECT_EQ(DownloadMediaTypeOf(3), -1);
}

TEST(DownloadPlan, ProgressStaysBelowTheVerdict) {
    struct Case {
        uint64_t received;
        int32_t expected;
        int32_t percent;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{50, -1, 0}, Case{102'400, 150'000, 68},
                          Case{150'000, 150'000, 99}, Case{900, 100, 99}}) {
        EXPECT_EQ(DownloadPercent(c.received, c.expected), c.percent) << c.received << " of " << c.expected;
    }
}

TEST(DownloadPlan, MediaStopWhereTheWritersOffsetsWouldNotReach) {
    EXPECT_TRUE(FitsDownloadFile(0, kMaxDownloadMediaBytes));
    EXPECT_FALSE(FitsDownloadFile(1, kMaxDownloadMediaBytes));
    EXPECT_FALSE(FitsDownloadFile(kMaxDownloadMediaBytes + 1, 0));
    EXPECT_LT(kMaxDownloadMediaBytes * 2, uint64_t{0xFFFFFFFF}) << "room for the sound and the index";
}

TEST(DownloadPlan, TheTimeLineFollowsWrapsKeepsGapsAndBridgesStepsBack) {
    struct Case {
        int64_t rawMs;
        int64_t fileMs;
        bool jumped = false;
    };
    DownloadTimeline line;
    const int64_t nearWrap = kClockPeriodMs - 40;
    for (const Case& c : {
             Case{nearWrap, nearWrap}, Case{0, nearWrap + 40},                 // the clock wraps
             Case{40, nearWrap + 80}, Case{30'040, nearWrap + 30'080, true},   // a jump ahead keeps its gap
             Case{30'080, nearWrap + 30'120}, Case{1'000, nearWrap + 30'160},  // a jump back is one step
             Case{kClockPeriodMs - 2'000, nearWrap + 30'200},
             Case{10'000, nearWrap + 42'200, true},  // ahead across the wrap
         }) {
        const DownloadTime time = line.Video(c.rawMs);
        EXPECT_EQ(time.ms, c.fileMs) << c.rawMs;
        EXPECT_EQ(time.jumped, c.jumped) << c.rawMs;
    }
    EXPECT_EQ(line.Audio(10'020), nearWrap + 42'220);
    EXPECT_FALSE(DownloadTimeline().Audio(0));
}

TEST(DownloadPlan, BoxHeadsMustFitTheFile) {
    const Bytes plain = {0, 0, 0, 16, 'm', 'o', 'o', 'v'};
    EXPECT_EQ(ParseMp4BoxHead(plain, 16)->type, kMp4MoovType);
    EXPECT_FALSE(ParseMp4BoxHead(plain, 15)) << "beyond the end";
    const Bytes large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(ParseMp4BoxHead(large, uint64_t{1} << 33)->size, uint64_t{1} << 32);
    EXPECT_FALSE(ParseMp4BoxHead(Bytes{0, 0, 0, 4, 'f', 'r', 'e', 'e'}, 100)) << "smaller than its head";
    EXPECT_EQ(ParseMp4BoxHead(Bytes{0, 0, 0, 0, 'm', 'd', 'a', 't'}, 100)->size, 100u) << "to the end";
}

}  // namespace
