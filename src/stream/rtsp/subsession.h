#pragma once

#include "stream/rtsp/dummy_sink.h"
#include "stream/rtsp/reorder_buffer.h"
#include "stream/rtsp/rtsp_network.h"
#include "stream/rtsp/rtsp_response.h"

// One medium of the session: its ports, its RTP and RTCP, and its sink.
class Subsession {
public:
    struct Activity {
        bool media = false;
        bool bye = false;
        bool backlog = false;  // more datagrams are waiting
    };

    explicit Subsession(MediaDescription media);

    const MediaDescription& Media() const { return m_media; }
    std::string Name() const { return m_media.medium + "/" + m_media.codec; }

    // Opens the ports. Returns why that failed, or nothing.
    std::optional<std::string> Initiate(IRtspNetwork& network);

    // These need open ports.
    std::string DescribePorts() const;
    std::string RequestedTransport() const;
    // False when the answer names a group that cannot be joined.
    bool AcceptTransport(const RtspTransport& transport, IRtspNetwork& network);
    void StartSink(SessionTimeline& timeline, IFrameSink& owner, Instant now);

    bool HasSink() const { return m_sink.has_value(); }

    // Reads a bounded share of what has arrived and reports when that is due. After a BYE, all
    // that was held back has been delivered.
    Activity Poll(Instant now);

    // Closes the sink and the ports.
    void Close();

private:
    void OnDatagram(ByteSpan datagram, Instant now, Activity& activity);
    void Deliver(Instant now);
    void SendReport(Instant now);

    MediaDescription m_media;
    RtspTransport m_transport;
    std::unique_ptr<IMediaPorts> m_ports;
    ReorderBuffer m_reorder;
    ReceiverReporter m_reporter;
    Instant m_nextReport;
    std::optional<DummySink> m_sink;
};
