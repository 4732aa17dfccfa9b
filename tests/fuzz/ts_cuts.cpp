// However a camera cuts its pictures into PES packets, and however the network cuts the packets
// into reads, the demultiplexer gives the same pictures, whole and in order.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "stream/ts/ts_demuxer.h"
#include "stream/ts/ts_fixtures.h"

namespace {

struct Pictures : ITsSink {
    void OnVideoFrame(FrameSlot frame) override { video.push_back(std::move(frame.payload)); }
    void OnAudioFrame(FrameSlot) override {}
    void OnAudioStreamType(TsStreamType) override {}
    void OnTimeBase(int64_t) override {}
    std::vector<Bytes> video;
};

constexpr size_t kMostPictures = 64;

}  // namespace

// Input: a mode byte, a byte that sizes the reads, then for each picture its bytes as a piece, a
// plan byte (bits 0-2: places to cut it, bit 3: the later PES packets carry no time) and the places.
FUZZ_TARGET(ts_cuts) {
    FuzzInput input(bytes);
    const TsSyncMode mode = input.Byte() & 1 ? TS_SYNC_SEARCH : TS_SYNC_STRICT;
    const size_t readStep = 1 + size_t{input.Byte()} * 13;
    std::vector<Bytes> pictures;
    Bytes stream;
    while (!input.Empty() && pictures.size() < kMostPictures) {
        const ByteSpan picture = input.Piece();
        const uint8_t plan = input.Byte();
        std::vector<size_t> cuts = {0, picture.size()};
        for (int i = 0; i < (plan & 7); ++i) cuts.push_back(input.Number16() % (picture.size() + 1));
        if (picture.empty()) continue;
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const uint64_t pts = 90'000 + pictures.size() * 3'600;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const bool timed = k == 0 || !(plan & 8);
            Append(stream, PesPacketsOf(0x44, timed ? std::optional(pts) : std::nullopt,
                                        picture.subspan(cuts[k], cuts[k + 1] - cuts[k])));
        }
        pictures.emplace_back(picture.begin(), picture.end());
    }
    Pictures sink;
    CTsDemuxer demuxer(sink, mode);
    for (size_t at = 0; at < stream.size(); at += readStep) {
        FUZZ_CHECK(demuxer.Feed(ByteSpan(stream).subspan(at, std::min(readStep, stream.size() - at))) ==
                   SOCK_OK);
    }
    demuxer.Flush();
    FUZZ_CHECK(sink.video == pictures);
}
