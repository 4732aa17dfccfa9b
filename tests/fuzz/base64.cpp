// Base64 text from the page and the camera: what decodes must encode to text that decodes alike.
#include "stream/http/base64.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(base64) {
    const std::optional<Bytes> decoded = Base64Decode(AsText(bytes));
    if (!decoded) return;
    const std::optional<Bytes> again = Base64Decode(Base64Encode(*decoded));
    FUZZ_CHECK(again && *again == *decoded);
}
