#pragma once

#include <deque>

#include "stream/rtsp/rtsp_channel.h"
#include "stream/rtsp/subsession.h"
#include "vkcamera/messages.h"

std::string BuildRtspUrl(const RtspSettings& settings);

struct StreamClientState {
    std::string baseUrl;     // what the subsessions' controls are relative to
    std::string sessionUrl;  // what the requests for the whole session name
    std::string absoluteRange;
    double duration = 0;  // in seconds
    std::optional<Instant> durationTimer;
    SessionTimeline timeline;
    std::deque<Subsession> subsessions;
    size_t current = 0;  // the subsession that is being set up
};

// One RTSP session from DESCRIBE to TEARDOWN. It owns no socket and reads no clock: the socket
// loop tells its channel what the connection does, and polls it.
class ourRTSPClient {
public:
    ourRTSPClient(const RtspSettings& settings, IRtspNetwork& network, IFrameSink& owner);

    RtspChannel& Channel() { return m_channel; }

    void OpenRtspUrl(Instant now);

    // Handles what has arrived and what is due. True when it is to be called again at once.
    bool Poll(Instant now);

    // Does nothing when the session has ended already.
    void ShutdownRtspStream(StreamErrorCode result = STREAM_ERR_NONE);

    // Empty until the session has ended.
    std::optional<StreamErrorCode> Result() const { return m_result; }

private:
    using ResponseHandler = void (ourRTSPClient::*)(const RtspResponse&);

    void Send(RtspRequest request, ResponseHandler handler);
    void OnRtspDescribeResponse(const RtspResponse& response);
    void SetupNextSubsession();
    void OnRtspSetupResponse(const RtspResponse& response);
    void SendPlay();
    void OnRtspPlayResponse(const RtspResponse& response);
    void RtspKeepAliveTask();
    void OnRtspKeepAliveResponse(const RtspResponse& response);
    bool PollSubsessions();
    void OnSubsessionBye(Subsession& subsession);
    void OnSubsessionEnded(Subsession& subsession);
    void OnStreamDurationTimer();
    void CheckForSilence();

    bool HasSinks() const;
    StreamErrorCode ErrorOf(const RtspResponse& response) const;
    void Log(const std::string& text) const;
    void LogFailure(const std::string& action, const Subsession& subsession, const std::string& reason) const;

    std::string m_url;
    IRtspNetwork& m_network;
    IFrameSink& m_owner;
    RtspChannel m_channel;
    ResponseHandler m_handler = nullptr;
    StreamClientState m_state;
    Instant m_now;
    Instant m_nextKeepAlive;
    std::optional<Instant> m_lastMedia;                // empty until the session plays
    StreamErrorCode m_setupError = STREAM_ERR_DEVICE;  // the result if no subsession can be set up
    std::optional<StreamErrorCode> m_result;
};
