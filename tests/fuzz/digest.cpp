// A "WWW-Authenticate:" line, read and answered in both of the cameras' forms.
#include "stream/http/digest.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(digest) {
    const DigestChallenge challenge = ParseDigestChallenge(AsText(bytes));
    const Credentials credentials{"admin", "secret"};
    for (const DigestForm form : {DigestForm::Multipart, DigestForm::Older}) {
        DigestAuthorization(credentials, challenge, "POST", "/stream", form, "0a1b2c3d4e5f6a7b");
    }
}
