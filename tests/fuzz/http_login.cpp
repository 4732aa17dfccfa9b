// The camera's HTTP heads on the older stream: status lines, Digest challenges, "Server:" lines
// and the playback login's JSON response.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "stream/http/legacy_login.h"
#include "stream/scripted_connection.h"

FUZZ_TARGET(http_login) {
    FuzzInput input(bytes);
    // Bit 0 picks Basic over Digest, bit 1 the cloud login and bit 2 a playback login, so 5 means
    // playback with Basic.
    const uint8_t choices = input.Byte();
    LegacyLoginSettings settings{.host = "10.0.0.5",
                                 .port = 80,
                                 .authType = choices & 1 ? AUTH_BASIC : AUTH_DIGEST,
                                 .credentials = {"admin", "secret"},
                                 .cloud = (choices & 2) != 0,
                                 .cloudMac = "00A0B0C0D0E0"};
    if (choices & 4) settings.playback = LegacyPlayback{.clientId = 7, .eventTypes = "1,2"};
    // The first answer has to be cut off before Rest, which takes everything left as the second.
    const std::string first(input.TextPiece());
    ScriptedConnection connection({first, std::string(AsText(input.Rest()))});
    const LoginOutcome outcome = LegacyLogin(connection, settings);
    // Together the two checks demand that a negative result and an error status come only as a
    // pair.
    FUZZ_CHECK(outcome.result < 0 || outcome.status == STREAM_ERR_NONE);
    FUZZ_CHECK(outcome.result >= 0 || outcome.status != STREAM_ERR_NONE);
}
