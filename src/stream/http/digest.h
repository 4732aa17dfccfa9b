// MD5, and HTTP authentication (RFC 2617) for every login.
#pragma once

#include <array>
#include <string>

#include "core/bytes.h"

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest Md5(std::string_view text);
std::string HashToHex(const Md5Digest& digest);

// A field that the challenge does not carry is empty.
struct DigestChallenge {
    std::string realm;
    std::string qop;
    std::string nonce;
    std::string algorithm;
    std::string opaque;
    std::string stale;
};

// Reads a "WWW-Authenticate: Digest " line; any other line gives an empty challenge.
DigestChallenge ParseDigestChallenge(std::string_view line);

// Over HTTP each challenge is answered once, so the count never grows.
inline constexpr char kNonceCount[] = "00000001";

// Sixteen characters from the system's random source: letters and digits in turn.
std::string MakeClientNonce();

std::string ComputeDigestHA1(const DigestChallenge& challenge, std::string_view user,
                             std::string_view password, std::string_view clientNonce);
std::string ComputeDigestResponse(const DigestChallenge& challenge, std::string_view ha1,
                                  std::string_view clientNonce, std::string_view method, std::string_view uri,
                                  std::string_view nonceCount = kNonceCount);

struct Credentials {
    std::string user;
    std::string password;
};

// The cameras' parsers want the values unquoted, and the multipart login's also wants no blank
// after the realm.
enum class DigestForm { Multipart, Older };

// The values of an Authorization line.
std::string BasicAuthorization(const Credentials& credentials);
std::string DigestAuthorization(const Credentials& credentials, const DigestChallenge& challenge,
                                const char* method, const char* uri, DigestForm form,
                                const std::string& clientNonce = MakeClientNonce());
