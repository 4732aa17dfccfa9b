// Talk and clip upload: the microphone's frames from the talk graph's sender to the camera.
#include "stream/cam_sock.h"
#include "stream/multipart/client_parts.h"
#include "stream/talk/talk_login.h"

namespace {

// How long a thread that has nothing to do looks away before it checks its events again.
constexpr DWORD kTalkRecheckMs = 50;
// Lets the camera set up its speaker before the first words arrive.
constexpr DWORD kFirstFrameDelayMs = 10;

}  // namespace

void CVKCamSock::SetTalkSender(ComPtr<CFilterNetSender> sender) {
    CAutoLock lock(m_csReceiver);
    std::swap(m_pTalkSender, sender);
}

ComPtr<CFilterNetSender> CVKCamSock::TalkSender() const {
    CAutoLock lock(m_csReceiver);
    return m_pTalkSender;
}

bool CVKCamSock::SetTalkCodec(AudioCodecType codec) {
    CAutoLock lock(m_csTalkMux);
    return TalkMuxOpen(&m_talkMux, codec) == 0;
}

// Every session starts on a fresh muxer of the codec that the talk graph encodes.
void CVKCamSock::ReopenTalkMux() {
    CAutoLock lock(m_csTalkMux);
    TalkMuxReopen(&m_talkMux);
}

bool CVKCamSock::StartTalking() {
    const bool capturing = m_talkCapture.Start([this] { TalkCaptureLoop(); });
    const auto start = [this](StreamChannel channel) {
        return m_channelThreads[channel].Start([this, channel] { TalkSendLoop(channel); });
    };
    if (m_bCloudChannels) return capturing && start(CHANNEL_P2P) && start(CHANNEL_RELAY);
    return capturing && start(CHANNEL_DIRECT);
}

void CVKCamSock::StopTalkCapture() { m_talkCapture.Stop(); }

// Every wait of a send thread ends on its stop event, a blocked send included.
void CVKCamSock::StopTalkChannel(StreamChannel channel) { m_channelThreads[channel].Stop(); }

void CVKCamSock::StopTalkSendP2P() {
    StopTalkChannel(CHANNEL_P2P);
    m_hRelayToP2PEvent.Reset();
}

void CVKCamSock::StopTalking() {
    for (Worker& thread : m_channelThreads) thread.RequestStop();
    StopTalkSend();
    StopTalkSendP2P();
    StopTalkSendRelay();
    ResetSession();
    if (m_bKeepRunning) Post(WM_PLAYER_SPEAK_SOCK_RESTART);
}

// Moves the sender's frames into the talk queue once the talk graph runs. A full queue loses its
// oldest frame, so that a slow uplink stays near the present.
void CVKCamSock::TalkCaptureLoop() {
    const Worker& thread = m_talkCapture;
    while (!thread.Stopping()) {
        if (!thread.WaitFor(m_hTalkStartEvent, kTalkRecheckMs)) continue;
        const ComPtr<CFilterNetSender> sender = TalkSender();
        if (!sender) {
            thread.Pause(kTalkRecheckMs);
            continue;
        }
        if (std::optional<FrameSlot> frame = sender->PopFrame()) {
            CAutoLock lock(m_csQueue);
            if (m_talkQueue.Push(std::move(*frame))) m_talkQueued.Raise();
        } else {
            thread.WaitFor(sender->FrameQueued(), kTalkRecheckMs);
        }
    }
}

std::optional<FrameSlot> CVKCamSock::PopTalk(const Worker& thread) {
    {
        CAutoLock lock(m_csQueue);
        if (std::optional<FrameSlot> frame = m_talkQueue.Pop()) return frame;
    }
    thread.WaitFor(m_talkQueued, kTalkRecheckMs);
    return std::nullopt;
}

void CVKCamSock::TalkSendLoop(StreamChannel channel) {
    const Worker& thread = m_channelThreads[channel];
    Connection& connection = ChannelConnection(channel);
    const TalkLoginSettings settings{
        .host = m_config.m_szHost,
        .port = m_config.m_nPort,
        .authType = m_config.m_nAuthType,
        .speakType = m_nSpeakType,
        .credentials = m_config.m_credentials,
        .cloud = m_config.m_bCloud,
        .cloudMac = m_config.m_cloud.mac,
    };
    const TalkLoginOutcome login = TalkLogin(connection, settings);
    if (login.status != STREAM_ERR_NONE) m_nResult = login.status;
    if (login.result < 0) {
        if (!thread.Stopping()) Post(WM_PLAYER_TALK_FAILED, 1);
    } else {
        m_nTalkSessionId = login.sessionId;
        thread.Pause(kFirstFrameDelayMs);
        bool relayStopped = false;
        while (!thread.Stopping()) {
            std::optional<FrameSlot> frame = PopTalk(thread);
            if (channel == CHANNEL_P2P) {
                if (m_nActiveChannel == CHANNEL_DIRECT) {
                    Post(WM_PLAYER_P2P_CONNECTED, 1, m_config.m_nMediaKind);
                    m_nActiveChannel = CHANNEL_P2P;
                }
                // The relay speaks until the player hands over; what comes meanwhile is dropped.
                if (!m_hRelayToP2PEvent.IsSet()) continue;
                // Its owner, the window thread, waits for it when talk stops.
                if (!std::exchange(relayStopped, true)) m_channelThreads[CHANNEL_RELAY].RequestStop();
            }
            if (frame && SendTalkFrame(connection, frame->payload) < 0) break;
        }
    }
    connection.Close();
    m_nActiveChannel = CHANNEL_DIRECT;
}

// One frame becomes one part of TS packets, sent in one piece so that nothing cuts into it.
int32_t CVKCamSock::SendTalkFrame(Connection& connection, ByteSpan frame) {
    Bytes packets;
    {
        CAutoLock lock(m_csTalkMux);
        if (TalkMuxFrame(m_talkMux, frame, packets) <= 0) return 0;
    }
    std::string part = MediaPartHead("audio/mp2t", m_nTalkSessionId, packets.size()) + "\r\n";
    part.append(packets.begin(), packets.end());
    part += "\r\n";
    return connection.SendAll(part);
}

int32_t CVKCamSock::UploadUserAudio(ByteSpan clip) {
    const StreamChannel channel = m_bCloudChannels ? CHANNEL_P2P : CHANNEL_DIRECT;
    return UploadClip(ChannelConnection(channel), m_config.m_szHost, m_config.m_nPort, clip);
}
