// The live and record demultiplexer: bytes straight from a socket, cut anywhere.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(ts_live) {
    FuzzInput input(bytes);
    const size_t cut = input.Byte() + 1u;
    FuzzTsSink sink;
    CTsDemuxer demuxer(sink, TS_SYNC_SEARCH);
    for (ByteSpan rest = input.Rest(); !rest.empty(); rest = rest.subspan(std::min(cut, rest.size()))) {
        // The receive loop ends on the first error; the reconnection starts afresh.
        if (demuxer.Feed(rest.first(std::min(cut, rest.size()))) != SOCK_OK) return;
    }
    demuxer.Flush();
}
