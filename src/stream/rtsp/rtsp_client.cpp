#include "stream/rtsp/rtsp_client.h"

#include "core/strings.h"
#include "platform/diagnostics.h"

using namespace std::chrono_literals;

namespace {

constexpr Duration kFirstKeepAlive = 10s;
constexpr Duration kKeepAlivePeriod = 5s;

// A closed connection or an unanswered keep-alive is no failure while the media flows, and a
// server that answers may have nothing to send for a while. Both together mean that it is gone.
constexpr Duration kMaxSilence = 30s;
constexpr Duration kMaxSilenceInDoubt = 3s;

constexpr double kExtraSeconds = 2;
// Keeps the timer's arithmetic in range.
constexpr double kMaxSeconds = 1e9;

const char* StreamPath(StreamResolution resolution) {
    switch (resolution) {
    case RESOLUTION_VGA:
    case RESOLUTION_QVGA: return "multicastStream2";
    case RESOLUTION_HD: return "multicastStream1";
    case RESOLUTION_THIRD: return "multicastStream3";
    default: return "multicastSteam1";
    }
}

std::string_view BaseUrlOf(const RtspResponse& response, std::string_view requestUrl) {
    for (const char* header : {"Content-Base", "Content-Location"}) {
        if (const auto url = response.Find(header); StartsWithNoCase(url, "rtsp://")) return url;
    }
    return requestUrl;
}

}  // namespace

std::string BuildRtspUrl(const RtspSettings& settings) {
    return Format("rtsp://%s:%d/%s", settings.host.c_str(), settings.port, StreamPath(settings.resolution));
}

ourRTSPClient::ourRTSPClient(const RtspSettings& settings, IRtspNetwork& network, IFrameSink& owner)
    : m_url(BuildRtspUrl(settings)), m_network(network), m_owner(owner), m_channel(settings, network) {}

void ourRTSPClient::OpenRtspUrl(Instant now) {
    m_now = now;
    m_nextKeepAlive = now + kFirstKeepAlive;
    Send({"DESCRIBE", m_url, "Accept: application/sdp\r\n"}, &ourRTSPClient::OnRtspDescribeResponse);
}

bool ourRTSPClient::Poll(Instant now) {
    m_now = now;
    const bool backlog = PollSubsessions();
    while (!m_result) {
        const std::optional<RtspResponse> response = m_channel.TakeResponse(now);
        if (!response) break;
        (this->*m_handler)(*response);
    }
    if (!m_result && m_state.durationTimer && now >= *m_state.durationTimer) OnStreamDurationTimer();
    if (!m_result && now >= m_nextKeepAlive) RtspKeepAliveTask();
    if (!m_result) CheckForSilence();
    return backlog;
}

void ourRTSPClient::ShutdownRtspStream(StreamErrorCode result) {
    if (m_result) return;
    m_result = result;
    if (HasSinks()) m_channel.Send({"TEARDOWN", m_state.sessionUrl}, m_now);
    for (Subsession& subsession : m_state.subsessions) subsession.Close();
    Log("Closing the stream.");
}

void ourRTSPClient::Send(RtspRequest request, ResponseHandler handler) {
    m_handler = handler;
    m_channel.Send(std::move(request), m_now);
}

void ourRTSPClient::OnRtspDescribeResponse(const RtspResponse& response) {
    if (!response.Succeeded()) {
        Log("Failed to get a SDP description: " + response.text);
        return ShutdownRtspStream(ErrorOf(response));
    }
    Log("Got a SDP description:\n" + WithoutKeys(response.body));
    std::optional<SessionDescription> session = ParseSdp(response.body);
    if (!session) {
        Log("Failed to create a MediaSession object from the SDP description: it is not SDP");
        return ShutdownRtspStream(STREAM_ERR_DEVICE);
    }
    if (session->media.empty()) {
        Log("This session has no media subsessions (i.e., no \"m=\" lines)");
        return ShutdownRtspStream(STREAM_ERR_DEVICE);
    }

    m_state.baseUrl = BaseUrlOf(response, m_url);
    m_state.sessionUrl = ResolveControlUrl(m_state.baseUrl, session->control);
    m_state.absoluteRange = session->absoluteRange;
    if (session->absoluteRange.empty()) m_state.duration = std::min(session->duration, kMaxSeconds);
    for (MediaDescription& media : session->media) m_state.subsessions.emplace_back(std::move(media));
    SetupNextSubsession();
}

void ourRTSPClient::SetupNextSubsession() {
    for (; m_state.current < m_state.subsessions.size(); ++m_state.current) {
        Subsession& subsession = m_state.subsessions[m_state.current];
        if (const auto failure = subsession.Initiate(m_network)) {
            LogFailure("initiate", subsession, *failure);
            continue;
        }
        Log("Initiated the \"" + subsession.Name() + "\" subsession (" + subsession.DescribePorts() + ")");
        return Send({"SETUP", ResolveControlUrl(m_state.baseUrl, subsession.Media().control),
                     "Transport: " + subsession.RequestedTransport() + "\r\n"},
                    &ourRTSPClient::OnRtspSetupResponse);
    }
    SendPlay();
}

void ourRTSPClient::OnRtspSetupResponse(const RtspResponse& response) {
    Subsession& subsession = m_state.subsessions[m_state.current++];
    if (!response.Succeeded()) {
        LogFailure("set up", subsession, response.text);
        subsession.Close();
        m_setupError = ErrorOf(response);
        if (response.status == RtspResponse::kNoAnswer) return ShutdownRtspStream(m_setupError);
    } else if (!subsession.AcceptTransport(ParseTransport(response.Find("Transport")), m_network)) {
        LogFailure("create a data sink for", subsession, "its multicast group cannot be joined");
    } else {
        Log("Set up the \"" + subsession.Name() + "\" subsession (" + subsession.DescribePorts() + ")");
        subsession.StartSink(m_state.timeline, m_owner, m_now);
        Log("Created a data sink for the \"" + subsession.Name() + "\" subsession");
    }
    SetupNextSubsession();
}

void ourRTSPClient::SendPlay() {
    if (!HasSinks()) {
        Log("Failed to start playing session: no subsession was set up");
        return ShutdownRtspStream(m_setupError);
    }
    const std::string range = m_state.absoluteRange.empty() ? "npt=0.000-" : "clock=" + m_state.absoluteRange;
    Send({"PLAY", m_state.sessionUrl, "Range: " + range + "\r\n"}, &ourRTSPClient::OnRtspPlayResponse);
}

void ourRTSPClient::OnRtspPlayResponse(const RtspResponse& response) {
    if (!response.Succeeded()) {
        Log("Failed to start playing session: " + response.text);
        return ShutdownRtspStream(ErrorOf(response));
    }
    m_lastMedia = m_now;
    std::string limit;
    if (m_state.duration > 0) {
        m_state.duration += kExtraSeconds;
        m_state.durationTimer = m_now + duration_cast<Duration>(m_state.duration * 1s);
        limit = Format(" (for up to %f seconds)", m_state.duration);
    }
    Log("Started playing session" + limit + "...");
}

// Until the session plays, the requests that set it up keep it alive.
void ourRTSPClient::RtspKeepAliveTask() {
    m_nextKeepAlive = m_now + kKeepAlivePeriod;
    if (m_lastMedia) Send({"GET_PARAMETER", m_state.sessionUrl}, &ourRTSPClient::OnRtspKeepAliveResponse);
}

void ourRTSPClient::OnRtspKeepAliveResponse(const RtspResponse& response) {
    if (response.Succeeded()) return;
    Log("Failed to keep the session alive: " + response.text);
    ShutdownRtspStream(ErrorOf(response));
}

bool ourRTSPClient::PollSubsessions() {
    bool backlog = false;
    for (Subsession& subsession : m_state.subsessions) {
        const Subsession::Activity activity = subsession.Poll(m_now);
        backlog |= activity.backlog;
        if (activity.media && m_lastMedia) m_lastMedia = m_now;
        if (activity.bye) OnSubsessionBye(subsession);
    }
    return backlog;
}

void ourRTSPClient::OnSubsessionBye(Subsession& subsession) {
    Log("Received RTCP \"BYE\" on \"" + subsession.Name() + "\" subsession");
    OnSubsessionEnded(subsession);
}

void ourRTSPClient::OnSubsessionEnded(Subsession& subsession) {
    subsession.Close();
    if (!HasSinks()) ShutdownRtspStream();
}

void ourRTSPClient::OnStreamDurationTimer() {
    m_state.durationTimer.reset();
    ShutdownRtspStream();
}

void ourRTSPClient::CheckForSilence() {
    const Duration limit = m_channel.IsInDoubt() ? kMaxSilenceInDoubt : kMaxSilence;
    if (!m_lastMedia || m_now - *m_lastMedia < limit) return;
    Log("The server has gone silent.");
    ShutdownRtspStream(STREAM_ERR_DEVICE);
}

bool ourRTSPClient::HasSinks() const {
    return std::ranges::any_of(m_state.subsessions, &Subsession::HasSink);
}

StreamErrorCode ourRTSPClient::ErrorOf(const RtspResponse& response) const {
    if (!m_channel.WasReached()) return STREAM_ERR_CONNECT;
    return response.status == RtspResponse::kUnauthorized ? STREAM_ERR_AUTH : STREAM_ERR_DEVICE;
}

void ourRTSPClient::Log(const std::string& text) const {
    Diagnostic("[URL:\"%s\"]: %s\n", m_url.c_str(), text.c_str());
}

void ourRTSPClient::LogFailure(const std::string& action, const Subsession& subsession,
                               const std::string& reason) const {
    Log("Failed to " + action + " the \"" + subsession.Name() + "\" subsession: " + reason);
}
