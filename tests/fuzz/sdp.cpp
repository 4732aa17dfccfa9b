// A session description, as an answer to DESCRIBE carries it.
#include "stream/rtsp/sdp.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(sdp) {
    const std::string_view text = AsText(bytes);
    WithoutKeys(text);
    const std::optional<SessionDescription> description = ParseSdp(text);
    if (!description) return;
    for (const MediaDescription& media : description->media) {
        // A description that parses must not contain a medium with a zero clock rate.
        FUZZ_CHECK(media.clockRate != 0);
        // A session without a control address of its own falls back to a fixed base URL.
        ResolveControlUrl(description->control.empty() ? "rtsp://10.0.0.5/live" : description->control,
                          media.control);
    }
}
