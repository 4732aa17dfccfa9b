// The talk uplink's muxer: each microphone frame leaves as the TS packets of one PES packet, among
// the program tables and private packets that the camera expects.
#pragma once

#include "stream/ts/ts_mux.h"

// The codecs that a talk muxer announces in its program map.
inline constexpr int kTalkCodecG711A = 6;  // the 8,000 Hz talk
inline constexpr int kTalkCodecG711U = 7;  // the 16,000 Hz talk
inline constexpr size_t kTalkRingSize = 20 * kTsPacketSize;

struct TalkMuxContext {
    TalkMuxContext() = default;
    // The muxer points into the context.
    TalkMuxContext(const TalkMuxContext&) = delete;
    TalkMuxContext& operator=(const TalkMuxContext&) = delete;

    bool open = false;
    // The codec of the last successful open: TalkMuxClose keeps it for TalkMuxReopen.
    int codec = kTalkCodecG711U;
    TsRing ring;
    TsFrameQueue frames;
    TsMux mux;  // one program of one stream, fed by frames, writing into ring
};

// 0, or -1 for a codec other than kTalkCodecG711A and kTalkCodecG711U or when a buffer cannot be
// had; the context is then closed. An open context is closed first. The time packets carry
// baseSeconds, the calendar second of the open; the first form reads the clock.
int TalkMuxOpen(TalkMuxContext* talk, int codec);
int TalkMuxOpen(TalkMuxContext* talk, int codec, int64_t baseSeconds);
// Opens again with the codec of the last open, as a session that restarts must.
int TalkMuxReopen(TalkMuxContext* talk);
// Releases the buffers of an open context; nothing for a closed one.
void TalkMuxClose(TalkMuxContext* talk);

// Multiplexes one frame with the time 0 and appends all its packets, and the tables and private
// packets due among them, to packets. Returns the count of bytes appended: 0 when the context is
// closed or the frame refused (empty, or not shorter than the frame queue).
int TalkMuxFrame(TalkMuxContext& talk, ByteSpan frame, Bytes& packets);
