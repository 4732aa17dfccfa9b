// The datagrams of one subsession, as its ports hand them on: RTP and RTCP on one port, put back
// in order, depacketized and joined into frames.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"
#include "stream/rtsp/dummy_sink.h"
#include "stream/rtsp/reorder_buffer.h"

namespace {

struct Medium {
    const char* medium;
    const char* codec;
    uint32_t clockRate;
};

constexpr Medium kMedia[] = {
    {"video", "H264", 90'000},   {"video", "H265", 90'000}, {"audio", "PCMA", 8'000},
    {"audio", "G726-32", 8'000}, {"audio", "DVI4", 16'000}, {"audio", "AAC", 44'100},
};

}  // namespace

FUZZ_TARGET(rtp) {
    FuzzInput input(bytes);
    const Medium& medium = kMedia[input.Byte() % std::size(kMedia)];
    MediaDescription media{
        .medium = medium.medium, .payloadType = 96, .codec = medium.codec, .clockRate = medium.clockRate};
    // The first piece stands for a parameter set from the session description; an empty one leaves
    // the medium without any.
    if (const ByteSpan announced = input.Piece(); !announced.empty())
        media.parameterSets.emplace_back(announced.begin(), announced.end());
    SessionTimeline timeline;
    FuzzFrameSink frames;
    // The sink works on the timeline and the frame sink, so both are declared before it and
    // outlive it.
    DummySink sink(media, timeline, frames);
    ReorderBuffer reorder;
    ReceiverReporter reporter(0x11223344, media.clockRate);
    Instant now{std::chrono::seconds(1'700'000'000)};
    while (!input.Empty()) {
        // Time moves on by 0 to 255 ms for each datagram and never goes back.
        now += std::chrono::milliseconds(input.Byte());
        const ByteSpan datagram = input.Piece();
        // Both protocols arrive on one port, so RTCP is sorted out before the RTP parser sees the
        // datagram. A sender report goes to the reporter and to the sink.
        if (IsRtcp(datagram)) {
            if (const RtcpNews news = ParseRtcp(datagram); news.report) {
                reporter.OnSenderReport(*news.report, now);
                sink.OnSenderReport(*news.report);
            }
        } else if (std::optional<RtpPacket> packet = ParseRtpPacket(datagram, now)) {
            reorder.Push(std::move(*packet));
        }
        // One packet may fill a gap and release several, or none, so the buffer is emptied as far
        // as it allows at this time.
        while (const std::optional<RtpPacket> packet = reorder.Pop(now)) {
            reporter.OnPacket(*packet);
            sink.HandlePacket(*packet);
        }
    }
    // No further packet will come to complete the last picture, so it is finished by hand.
    sink.FinishPicture();
    reporter.TakeReport(now);
}
