#include "stream/rtsp/subsession.h"

#include "core/strings.h"
#include "stream/http/digest.h"

namespace {

constexpr std::chrono::seconds kReportPeriod{5};

// Keeps a flood on one port from holding up the other media, or a stop.
constexpr int kDatagramsPerPoll = 64;

uint32_t RandomSsrc() { return ReadBigEndian<uint32_t>(Md5(MakeClientNonce()), 0); }

}  // namespace

Subsession::Subsession(MediaDescription media)
    : m_media(std::move(media)), m_reporter(RandomSsrc(), m_media.clockRate) {}

std::optional<std::string> Subsession::Initiate(IRtspNetwork& network) {
    if (m_media.protocol != "RTP/AVP" && m_media.protocol != "RTP/AVP/UDP") return "it is not RTP over UDP";
    if (m_media.codec.empty()) return "its payload type is unknown";
    m_ports = network.OpenPorts();
    if (!m_ports) return "no UDP ports can be opened";
    return {};
}

std::string Subsession::DescribePorts() const {
    const int port = m_ports->RtpPort();
    return m_media.rtcpMux ? Format("client port %d", port) : Format("client ports %d-%d", port, port + 1);
}

std::string Subsession::RequestedTransport() const {
    const int port = m_media.multicast && m_media.port != 0 ? m_media.port : m_ports->RtpPort();
    return Format("RTP/AVP;%s=%d-%d", m_media.multicast ? "multicast;port" : "unicast;client_port", port,
                  m_media.rtcpMux ? port : port + 1);
}

bool Subsession::AcceptTransport(const RtspTransport& transport, IRtspNetwork& network) {
    m_transport = transport;
    if (transport.group.empty()) return true;
    // The group's ports may be the very ones that were offered.
    m_ports.reset();
    m_ports = network.JoinGroup(transport.group, transport.rtpPort);
    return m_ports != nullptr;
}

void Subsession::StartSink(SessionTimeline& timeline, IFrameSink& owner, Instant now) {
    m_sink.emplace(m_media, timeline, owner);
    // A firewall or a router lets the camera's packets in only where one of ours has gone out.
    if (m_transport.group.empty() && m_transport.rtpPort != 0 && !m_media.rtcpMux) {
        m_ports->Send(PortKind::Rtp, m_transport.rtpPort, m_reporter.TakeReport(now));
    }
    SendReport(now);
}

Subsession::Activity Subsession::Poll(Instant now) {
    Activity activity;
    if (!m_sink) return activity;

    // RTCP comes last, so that a BYE does not overtake the media sent before it.
    int budget = kDatagramsPerPoll;
    for (const PortKind kind : {PortKind::Rtp, PortKind::Rtcp}) {
        for (ByteSpan datagram; budget > 0 && !(datagram = m_ports->Receive(kind)).empty(); --budget) {
            OnDatagram(datagram, now, activity);
        }
    }
    activity.backlog = budget == 0;

    Deliver(activity.bye ? Instant::max() : now);
    if (activity.bye) m_sink->FinishPicture();
    if (now >= m_nextReport) SendReport(now);
    return activity;
}

void Subsession::Close() {
    m_sink.reset();
    m_ports.reset();
}

void Subsession::OnDatagram(ByteSpan datagram, Instant now, Activity& activity) {
    if (IsRtcp(datagram)) {
        const RtcpNews news = ParseRtcp(datagram);
        activity.bye |= news.bye;
        if (news.report) {
            m_reporter.OnSenderReport(*news.report, now);
            m_sink->OnSenderReport(*news.report);
        }
    } else if (auto packet = ParseRtpPacket(datagram, now)) {
        activity.media = true;
        m_reorder.Push(std::move(*packet));
    }
}

void Subsession::Deliver(Instant now) {
    while (const auto packet = m_reorder.Pop(now)) {
        m_reporter.OnPacket(*packet);
        m_sink->HandlePacket(*packet);
    }
}

void Subsession::SendReport(Instant now) {
    m_nextReport = now + kReportPeriod;
    const PortKind from = m_media.rtcpMux ? PortKind::Rtp : PortKind::Rtcp;
    const uint16_t toPort = m_media.rtcpMux ? m_transport.rtpPort : m_transport.rtcpPort;
    if (toPort != 0) m_ports->Send(from, toPort, m_reporter.TakeReport(now));
}
