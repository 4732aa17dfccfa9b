// The values that the client reads out of the camera's JSON.
#include "stream/multipart/json_fields.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(json_fields) {
    const std::string_view json = AsText(bytes);
    for (const std::string_view key : {"session_id", "error_code", "seq", "type", "reason", "status"}) {
        if (const std::optional<std::string> value = GetJsonValue(json, key, kMaxJsonPartLength)) {
            // A value that is found is never empty and has at most kMaxJsonPartLength - 2
            // characters.
            FUZZ_CHECK(!value->empty() && value->size() < kMaxJsonPartLength - 1);
        }
        GetJsonNumber(json, key);
    }
    // These results are not compared with anything; the calls only have to get through any text.
    CheckJsonTypeSeq(json, "response", 1);
    IsFinishedStatus(json);
    ReadDeviceNews(json);
}
