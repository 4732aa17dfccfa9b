#include "stream/talk/talk_mux.h"

#include <ctime>

namespace {

constexpr int kTalkError = -1;

}  // namespace

int TalkMuxOpen(TalkMuxContext* talk, int codec) {
    return TalkMuxOpen(talk, codec, static_cast<int64_t>(std::time(nullptr)));
}

int TalkMuxOpen(TalkMuxContext* talk, int codec, int64_t baseSeconds) {
    if (!talk) return kTalkError;
    TalkMuxClose(talk);
    if (codec != kTalkCodecG711A && codec != kTalkCodecG711U) return kTalkError;
    if (TsRingInit(talk->ring, kTalkRingSize) != TS_OK || TsFrameQueueInit(talk->frames) != TS_OK) {
        TsRingFree(talk->ring);
        TsFrameQueueFree(talk->frames);
        return kTalkError;
    }
    TsMuxOpen(talk->mux);
    TsStream& audio = talk->mux.programs[0].streams[0];
    audio.type = codec == kTalkCodecG711A ? TS_STREAM_G711A_8K : TS_STREAM_G711U_16K;
    audio.queue = &talk->frames;
    talk->mux.ring = &talk->ring;
    talk->mux.baseTime = baseSeconds;
    talk->codec = codec;
    talk->open = true;
    return 0;
}

int TalkMuxReopen(TalkMuxContext* talk) { return talk ? TalkMuxOpen(talk, talk->codec) : kTalkError; }

void TalkMuxClose(TalkMuxContext* talk) {
    if (!talk || !talk->open) return;
    TsRingFree(talk->ring);
    TsFrameQueueFree(talk->frames);
    talk->mux = {};
    talk->open = false;
}

int TalkMuxFrame(TalkMuxContext& talk, ByteSpan frame, Bytes& packets) {
    if (!talk.open) return 0;
    if (!TsFrameQueueIsFull(talk.frames) && TsFrameQueuePush(talk.frames, frame) == TS_OK) {
        TsFrameQueueSetInfo(talk.frames, TsFrameInfo{});
    }
    const size_t before = packets.size();
    // The ring is drained after every packet, so that a long frame loses none.
    TsResult result = TS_OK;
    while (result == TS_OK) {
        result = TsMuxWritePacket(talk.mux);
        TsRingDrain(talk.ring, packets);
    }
    return static_cast<int>(packets.size() - before);
}
