// The answers of an RTSP server (RFC 2326).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RtspResponse {
    static constexpr int kNoAnswer = 0;
    static constexpr int kUnauthorized = 401;

    struct Header {
        std::string name;
        std::string value;
    };

    int status = kNoAnswer;
    std::string text;  // "404 Not Found", or why there is no answer
    std::vector<Header> headers;
    std::string body;

    bool Succeeded() const { return status / 100 == 2; }

    // The first header of that name; empty when there is none.
    std::string_view Find(std::string_view name) const;
};

// Cuts what a connection delivers into answers. Requests from the server are passed over.
class RtspResponseReader {
public:
    void Feed(std::string_view bytes) { m_buffer += bytes; }

    // Empty until an answer is whole. What is not RTSP, or too long, is thrown away and comes out
    // with the status kNoAnswer.
    std::optional<RtspResponse> Next();

private:
    RtspResponse Discard();

    std::string m_buffer;
};

// What a Transport header says about where the media flows.
struct RtspTransport {
    std::string group;     // empty for unicast
    uint16_t rtpPort = 0;  // the server's or the group's; 0 when it is not told
    uint16_t rtcpPort = 0;
};

RtspTransport ParseTransport(std::string_view header);
