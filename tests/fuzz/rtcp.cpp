// The RTCP compound packets of a datagram, and the receiver report that follows a sender report.
#include "stream/rtsp/rtcp.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(rtcp) {
    const Instant now{std::chrono::seconds(1'700'000'000)};
    IsRtcp(bytes);
    const RtcpNews news = ParseRtcp(bytes);
    if (!news.report) return;
    news.report->CameraTime();
    ReceiverReporter reporter(0x11223344, 90'000);
    reporter.OnSenderReport(*news.report, now);
    reporter.TakeReport(now + std::chrono::seconds(5));
}
