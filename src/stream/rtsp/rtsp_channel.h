#pragma once

#include "stream/http/digest.h"
#include "stream/rtsp/instant.h"
#include "stream/rtsp/rtsp_network.h"
#include "stream/rtsp/rtsp_response.h"
#include "stream/rtsp/rtsp_settings.h"

struct RtspRequest {
    std::string method;
    std::string url;
    std::string headers;  // whole lines
};

// Carries one request at a time to its final answer: it numbers the requests, names the session,
// logs in, and asks again when the server has closed the connection between two requests.
class RtspChannel {
public:
    RtspChannel(const RtspSettings& settings, IRtspNetwork& network)
        : m_user(settings.user), m_ha1(settings.ha1), m_network(network) {}

    // An earlier request that is still unanswered is forgotten.
    void Send(RtspRequest request, Instant now);

    void OnConnected() { m_reached = true; }
    void OnReceived(std::string_view bytes) { m_reader.Feed(bytes); }
    // Also for a connection that could not be made.
    void OnClosed() { m_justClosed = true; }

    // The final answer to the request, once. When none will come it has the status kNoAnswer.
    std::optional<RtspResponse> TakeResponse(Instant now);

    bool WasReached() const { return m_reached; }
    // Since its last answer the server has closed the connection or left a request unanswered.
    bool IsInDoubt() const { return m_inDoubt; }

private:
    struct Pending {
        RtspRequest request;
        Instant deadline;
        int challenges = 0;
    };

    void Transmit();
    std::string Authorization(const RtspRequest& request);
    bool IsAwaited(const RtspResponse& response) const;
    bool AnswerChallenge(const RtspResponse& response);
    std::optional<RtspResponse> HandleClose();
    RtspResponse Finish(RtspResponse response);

    std::string m_user;
    std::string m_ha1;
    IRtspNetwork& m_network;
    RtspResponseReader m_reader;
    std::optional<Pending> m_pending;
    int32_t m_sequence = 0;
    std::string m_session;
    std::optional<DigestChallenge> m_challenge;
    uint32_t m_nonceCount = 0;
    bool m_reached = false;
    bool m_justClosed = false;
    bool m_connectionHasAnswered = false;
    bool m_inDoubt = false;
};
