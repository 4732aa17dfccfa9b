#include "stream/http/digest.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <random>

#include "core/strings.h"
#include "stream/http/base64.h"

namespace {

std::string Join(std::initializer_list<std::string_view> fields) {
    std::string text;
    for (const std::string_view field : fields) text.append(field) += ':';
    text.pop_back();
    return text;
}

std::string_view TakeValue(std::string_view& text) {
    if (!text.starts_with('"') || text.find('"', 1) == text.npos) return Trim(TakeUntil(text, ','));
    text.remove_prefix(1);
    return TakeUntil(text, '"');
}

}  // namespace

Md5Digest Md5(std::string_view text) {
    Md5Digest digest;
    av_md5_sum(digest.data(), AsBytes(text).data(), text.size());
    return digest;
}

std::string HashToHex(const Md5Digest& digest) {
    std::string text;
    for (const uint8_t byte : digest) text += Format("%02x", byte);
    return text;
}

DigestChallenge ParseDigestChallenge(std::string_view line) {
    constexpr std::string_view kOpening = "WWW-Authenticate: Digest ";
    constexpr std::pair<std::string_view, std::string DigestChallenge::*> kKeys[] = {
        {"realm", &DigestChallenge::realm},   {"qop", &DigestChallenge::qop},
        {"nonce", &DigestChallenge::nonce},   {"algorithm", &DigestChallenge::algorithm},
        {"opaque", &DigestChallenge::opaque}, {"stale", &DigestChallenge::stale},
    };

    DigestChallenge challenge;
    if (!StartsWithNoCase(line, kOpening)) return challenge;
    line.remove_prefix(kOpening.size());
    // The values go back out in a header line, so none may hold a line end.
    line = line.substr(0, line.find_first_of("\r\n"));
    while (!line.empty()) {
        std::string_view name = TakeUntil(line, '=');
        name.remove_prefix(name.find_last_of(", \t") + 1);
        const std::string_view value = TakeValue(line);
        for (const auto& [key, field] : kKeys) {
            if (name == key) challenge.*field = value;
        }
    }
    return challenge;
}

std::string MakeClientNonce() {
    // On Windows this token selects the system's generator; the host's rand is left alone.
#ifdef _WIN32
    std::random_device random("rand_s");
#else
    std::random_device random("/dev/urandom");
#endif
    std::string nonce;
    for (int pair = 0; pair < 8; ++pair) {
        nonce += static_cast<char>('a' + random() % 26);
        nonce += static_cast<char>('0' + random() % 10);
    }
    return nonce;
}

std::string ComputeDigestHA1(const DigestChallenge& challenge, std::string_view user,
                             std::string_view password, std::string_view clientNonce) {
    const Md5Digest secret = Md5(Join({user, challenge.realm, password}));
    if (!challenge.algorithm.starts_with("md5-sess")) return HashToHex(secret);
    return HashToHex(Md5(Join({AsText(secret), challenge.nonce, clientNonce})));
}

std::string ComputeDigestResponse(const DigestChallenge& challenge, std::string_view ha1,
                                  std::string_view clientNonce, std::string_view method, std::string_view uri,
                                  std::string_view nonceCount) {
    std::string a2 = Join({method, uri});
    // When the head goes out, no byte of a body exists yet.
    if (challenge.qop.starts_with("auth-int")) a2 = Join({a2, HashToHex(Md5(""))});
    const std::string ha2 = HashToHex(Md5(a2));
    if (challenge.qop.empty()) return HashToHex(Md5(Join({ha1, challenge.nonce, ha2})));
    return HashToHex(Md5(Join({ha1, challenge.nonce, nonceCount, clientNonce, challenge.qop, ha2})));
}

std::string BasicAuthorization(const Credentials& credentials) {
    return "Basic " + Base64Encode(AsBytes(Join({credentials.user, credentials.password})));
}

std::string DigestAuthorization(const Credentials& credentials, const DigestChallenge& challenge,
                                const char* method, const char* uri, DigestForm form,
                                const std::string& clientNonce) {
    const std::string ha1 = ComputeDigestHA1(challenge, credentials.user, credentials.password, clientNonce);
    const std::string response = ComputeDigestResponse(challenge, ha1, clientNonce, method, uri);
    return Format(
        "Digest username=\"%s\", realm=%s,%snonce=%s, uri=%s, response=%s, opaque=%s, qop=%s, nc=%s, "
        "cnonce=%s",
        credentials.user.c_str(), challenge.realm.c_str(), form == DigestForm::Older ? " " : "",
        challenge.nonce.c_str(), uri, response.c_str(), challenge.opaque.c_str(), challenge.qop.c_str(),
        kNonceCount, clientNonce.c_str());
}
