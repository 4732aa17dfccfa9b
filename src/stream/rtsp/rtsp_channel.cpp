#include "stream/rtsp/rtsp_channel.h"

#include <utility>

#include "core/strings.h"

namespace {

// For the connection and the answer together.
constexpr std::chrono::seconds kAnswerTimeout{10};
constexpr int kFirstFinalStatus = 200;

bool OffersPlainAuth(std::string_view qop) {
    while (!qop.empty()) {
        if (Trim(TakeUntil(qop, ',')) == "auth") return true;
    }
    return false;
}

// The ready-made H(A1) can answer only a Digest challenge with plain MD5.
std::optional<DigestChallenge> FindChallenge(const RtspResponse& response) {
    for (const auto& [name, value] : response.headers) {
        DigestChallenge challenge = ParseDigestChallenge(name + ": " + value);
        if (challenge.nonce.empty()) continue;
        if (!challenge.algorithm.empty() && !EqualsNoCase(challenge.algorithm, "MD5")) continue;
        challenge.qop = OffersPlainAuth(challenge.qop) ? "auth" : "";
        return challenge;
    }
    return {};
}

}  // namespace

void RtspChannel::Send(RtspRequest request, Instant now) {
    if (m_pending) m_inDoubt = true;
    m_pending = Pending{std::move(request), now + kAnswerTimeout};
    Transmit();
}

std::optional<RtspResponse> RtspChannel::TakeResponse(Instant now) {
    while (std::optional<RtspResponse> response = m_reader.Next()) {
        if (response->status != RtspResponse::kNoAnswer) {
            m_connectionHasAnswered = true;
            m_inDoubt = false;
        }
        if (IsAwaited(*response) && !AnswerChallenge(*response)) return Finish(std::move(*response));
    }
    if (m_justClosed) return HandleClose();
    if (m_pending && now >= m_pending->deadline) return Finish({.text = "the server does not answer"});
    return {};
}

void RtspChannel::Transmit() {
    ++m_sequence;
    // HandleClose sends it, once the old connection's last answers are read.
    if (m_justClosed) return;

    const RtspRequest& request = m_pending->request;
    std::string text = request.method + " " + request.url + Format(" RTSP/1.0\r\nCSeq: %d\r\n", m_sequence);
    if (m_challenge) text += "Authorization: " + Authorization(request) + "\r\n";
    text += "User-Agent: RTSPClient\r\n";
    if (!m_session.empty()) text += "Session: " + m_session + "\r\n";
    m_network.SendRequest(text + request.headers + "\r\n");
}

std::string RtspChannel::Authorization(const RtspRequest& request) {
    const DigestChallenge& challenge = *m_challenge;
    const std::string clientNonce = MakeClientNonce();
    const std::string count = Format("%08x", ++m_nonceCount);
    const std::string digest =
        ComputeDigestResponse(challenge, m_ha1, clientNonce, request.method, request.url, count);

    std::string value =
        Format(R"(Digest username="%s", realm="%s", nonce="%s", uri="%s", response="%s")", m_user.c_str(),
               challenge.realm.c_str(), challenge.nonce.c_str(), request.url.c_str(), digest.c_str());
    if (!challenge.algorithm.empty()) value += ", algorithm=" + challenge.algorithm;
    if (!challenge.opaque.empty()) value += ", opaque=\"" + challenge.opaque + "\"";
    if (!challenge.qop.empty()) value += ", qop=auth, nc=" + count + ", cnonce=\"" + clientNonce + "\"";
    return value;
}

bool RtspChannel::IsAwaited(const RtspResponse& response) const {
    if (!m_pending) return false;
    if (response.status == RtspResponse::kNoAnswer) return true;
    // Error answers often come without a number.
    const std::string_view sequence = response.Find("CSeq");
    return response.status >= kFirstFinalStatus && (sequence.empty() || ParseDecimal(sequence) == m_sequence);
}

// Cameras let a nonce expire without calling it stale, so every request may meet one challenge. A
// second one is a refusal, unless it blames the nonce.
bool RtspChannel::AnswerChallenge(const RtspResponse& response) {
    if (response.status != RtspResponse::kUnauthorized) return false;
    std::optional<DigestChallenge> challenge = FindChallenge(response);
    if (!challenge) return false;
    const int allowed = EqualsNoCase(challenge->stale, "true") ? 2 : 1;
    if (++m_pending->challenges > allowed) return false;

    if (!m_challenge || m_challenge->nonce != challenge->nonce) m_nonceCount = 0;
    m_challenge = std::move(challenge);
    Transmit();
    return true;
}

// A session outlives its connection, and a server may close that after any answer.
std::optional<RtspResponse> RtspChannel::HandleClose() {
    m_justClosed = false;
    m_inDoubt = true;
    m_reader = {};
    const bool hadAnswered = std::exchange(m_connectionHasAnswered, false);
    if (!m_pending) return {};
    if (!hadAnswered) return Finish({.text = m_reached ? "the connection is lost" : "no connection"});
    Transmit();
    return {};
}

RtspResponse RtspChannel::Finish(RtspResponse response) {
    std::string_view session = response.Find("Session");
    if (m_pending->request.method == "SETUP" && response.Succeeded() && !session.empty()) {
        m_session = Trim(TakeUntil(session, ';'));
    }
    m_pending.reset();
    return response;
}
