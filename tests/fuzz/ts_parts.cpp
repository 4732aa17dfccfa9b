// The demultiplexer of multipart sessions and downloads, fed one part body at a time.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(ts_parts) {
    FuzzInput input(bytes);
    FuzzTsSink sink;
    CTsDemuxer demuxer(sink, TS_SYNC_STRICT);
    demuxer.SetBaseTime(input.Number32());
    while (!input.Empty()) demuxer.Feed(input.Piece());
    demuxer.Flush();
}
