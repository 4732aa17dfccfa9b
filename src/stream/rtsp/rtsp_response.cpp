#include "stream/rtsp/rtsp_response.h"

#include <algorithm>

#include "core/strings.h"

namespace {

constexpr size_t kMaxHeadSize = 64 * 1024;
constexpr int32_t kMaxBodySize = 1024 * 1024;
constexpr std::string_view kProtocol = "RTSP/";

// With the empty line that ends the head; empty until that has come.
std::optional<size_t> FindHeadSize(std::string_view text) {
    for (size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1) {
        if (Trim(text.substr(start, end - start)).empty()) return end + 1;
    }
    return {};
}

std::vector<RtspResponse::Header> ParseHeaders(std::string_view lines) {
    std::vector<RtspResponse::Header> headers;
    for (std::string_view line; !Trim(line = TakeUntil(lines, '\n')).empty();) {
        if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
            headers.back().value.append(" ").append(Trim(line));
        } else {
            const std::string_view name = Trim(TakeUntil(line, ':'));
            headers.push_back({std::string(name), std::string(Trim(line))});
        }
    }
    return headers;
}

uint16_t ParsePort(std::string_view text) {
    const int32_t port = ParseDecimal(text);
    return port > 0 && port <= UINT16_MAX ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

std::string_view RtspResponse::Find(std::string_view name) const {
    for (const Header& header : headers) {
        if (EqualsNoCase(header.name, name)) return header.value;
    }
    return {};
}

std::optional<RtspResponse> RtspResponseReader::Next() {
    for (;;) {
        m_buffer.erase(0, m_buffer.find_first_not_of("\r\n"));
        const std::optional<size_t> headSize = FindHeadSize(m_buffer);
        if (headSize.value_or(m_buffer.size()) > kMaxHeadSize) return Discard();
        if (!headSize) return {};

        std::string_view head(m_buffer.data(), *headSize);
        std::string_view firstLine = TakeUntil(head, '\n');
        if (firstLine.find(kProtocol) == firstLine.npos) return Discard();
        const bool isAnswer = TakeUntil(firstLine, ' ').starts_with(kProtocol);
        RtspResponse response = {ParseDecimal(firstLine), std::string(Trim(firstLine)), ParseHeaders(head)};

        const int32_t bodySize = ParseDecimal(response.Find("Content-Length"));
        if (bodySize < 0 || bodySize > kMaxBodySize) return Discard();
        if (m_buffer.size() < *headSize + bodySize) return {};
        response.body = m_buffer.substr(*headSize, bodySize);
        m_buffer.erase(0, *headSize + bodySize);
        if (isAnswer) return response;
    }
}

RtspResponse RtspResponseReader::Discard() {
    m_buffer.clear();
    return {.text = "the answer is not RTSP"};
}

RtspTransport ParseTransport(std::string_view header) {
    bool multicast = false;
    std::string_view destination, groupPorts, serverPorts;
    while (!header.empty()) {
        std::string_view value = TakeUntil(header, ';');
        const std::string_view name = Trim(TakeUntil(value, '='));
        if (EqualsNoCase(name, "multicast")) multicast = true;
        if (EqualsNoCase(name, "destination")) destination = Trim(value);
        if (EqualsNoCase(name, "port")) groupPorts = value;
        if (EqualsNoCase(name, "server_port")) serverPorts = value;
    }

    std::string_view ports = multicast && !groupPorts.empty() ? groupPorts : serverPorts;
    RtspTransport transport;
    if (multicast) transport.group = destination;
    transport.rtpPort = ParsePort(TakeUntil(ports, '-'));
    transport.rtcpPort = ParsePort(ports);
    if (transport.rtcpPort == 0 && transport.rtpPort != 0) transport.rtcpPort = transport.rtpPort + 1;
    return transport;
}
