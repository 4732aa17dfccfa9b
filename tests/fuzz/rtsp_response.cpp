// What an RTSP server sends on the connection, cut anywhere: answers, their headers and bodies,
// its own requests, and the Transport and session descriptions that the answers carry.
#include "stream/rtsp/rtsp_response.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "stream/rtsp/sdp.h"

FUZZ_TARGET(rtsp_response) {
    FuzzInput input(bytes);
    RtspResponseReader reader;
    while (!input.Empty()) {
        reader.Feed(input.TextPiece());
        while (const std::optional<RtspResponse> response = reader.Next()) {
            ParseTransport(response->Find("Transport"));
            response->Find("WWW-Authenticate");
        }
    }
}
