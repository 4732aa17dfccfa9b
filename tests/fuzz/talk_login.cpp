// The camera's answers to a talk login on either interface, and to a clip upload.
#include "stream/talk/talk_login.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "stream/scripted_connection.h"

FUZZ_TARGET(talk_login) {
    FuzzInput input(bytes);
    const uint8_t choices = input.Byte();
    const std::string answer(AsText(input.Rest()));
    // Bit 2 chooses the clip upload, and the login bits below it then have no effect.
    if (choices & 4) {
        ScriptedConnection connection({answer});
        // The clip is ten bytes longer than one upload part, so it does not fit in a single one.
        const uint8_t clip[kUploadPartSize + 10] = {};
        UploadClip(connection, "10.0.0.5", 80, clip);
        return;
    }
    const TalkLoginSettings settings{.host = "10.0.0.5",
                                     .port = 80,
                                     .authType = choices & 1,
                                     .credentials = {"admin", "secret"},
                                     .cloud = (choices & 2) != 0,
                                     .cloudMac = "00A0B0C0D0E0"};
    ScriptedConnection connection({answer});
    const TalkLoginOutcome outcome = TalkLogin(connection, settings);
    // Only one direction is checked: success must carry no error status, while a failure may come
    // with any status.
    FUZZ_CHECK(outcome.result < 0 || outcome.status == STREAM_ERR_NONE);
}
