#include <gtest/gtest.h>

#include "stream/http/base64.h"
#include "stream/http/digest.h"

namespace {

TEST(Base64, EncodesEveryTailLength) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [plain, encoded] : cases) EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded) << plain;
}

TEST(Base64, DecodesWhatTheCamerasSendAndRefusesTheRest) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"Zm9v", "foo"},        {" \tZm9vYg==\r\n", "foob"}, {"Zm8=-", "fo"},
        {"Zg==ignored!", "f"},  {"Zm 9v", std::nullopt},     {"Zm9", std::nullopt},
        {"Z===", std::nullopt}, {"Zm9\xC3", std::nullopt},
    };
    for (const auto& [text, plain] : cases) {
        const std::optional<Bytes> bytes = Base64Decode(text);
        ASSERT_EQ(bytes.has_value(), plain.has_value()) << text;
        if (plain) {
            EXPECT_EQ(AsText(*bytes), *plain) << text;
        }
    }
}

TEST(Digest, AnswersTheWellKnownChallenge) {
    const DigestChallenge challenge = ParseDigestChallenge(
        "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    EXPECT_EQ(challenge.realm, "testrealm@host.com");
    EXPECT_EQ(challenge.algorithm, "");
    const std::string ha1 = ComputeDigestHA1(challenge, "Mufasa", "Circle Of Life", "0a4f113b");
    EXPECT_EQ(ComputeDigestResponse(challenge, ha1, "0a4f113b", "GET", "/dir/index.html"),
              "6629fae49393a05397450978507c4ef1");
}

TEST(Digest, AnUnquotedLastValueLosesItsLineEnd) {
    const DigestChallenge challenge =
        ParseDigestChallenge("WWW-Authenticate: Digest nonce=\"n\", realm=r, algorithm=MD5-sess\r\n");
    EXPECT_EQ(challenge.realm, "r");
    EXPECT_EQ(challenge.algorithm, "MD5-sess");
    // Only the lower-case name selects the session variant.
    EXPECT_EQ(ComputeDigestHA1(challenge, "u", "p", "c"), HashToHex(Md5("u:r:p")));
    EXPECT_EQ(ParseDigestChallenge("WWW-Authenticate: Basic realm=\"x\"").realm, "");
}

TEST(Digest, TheClientNonceAlternatesLettersAndDigits) {
    const std::string nonce = MakeClientNonce();
    ASSERT_EQ(nonce.size(), 16u);
    for (size_t i = 0; i < nonce.size(); ++i) {
        EXPECT_TRUE(i % 2 == 0 ? std::islower(static_cast<unsigned char>(nonce[i]))
                               : std::isdigit(static_cast<unsigned char>(nonce[i])))
            << nonce;
    }
}

}  // namespace
