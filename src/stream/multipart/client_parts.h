// What the stream client writes in a multipart session: the request head and its parts. Each
// function returns a whole part, which goes out in one send so that no other part cuts into it.
#pragma once

#include <cstdint>
#include <string>

#include "vkcamera/values.h"

struct StreamHeadSettings {
    std::string host;  // as the Host line names it
    uint16_t port = 0;
    std::string clientModel;  // empty: the request names no client
    std::string clientMac;    // twelve hexadecimal digits
};

// authorization: the whole value of the Authorization line, or empty for none.
std::string BuildStreamRequest(const StreamHeadSettings& settings, const std::string& authorization);

// The data window is left out unless it is positive.
std::string BuildClientPart(const std::string& json, int32_t windowSize = 0);

// The preview request asks for one channel in the resolution's text.
std::string PreviewRequestJson(int32_t channel, int32_t resolution);

struct PlaybackRequest {
    int32_t clientId = 0;
    int32_t startTime = 0;   // seconds
    std::string eventTypes;  // the page's list, as it stands between the brackets
    std::string scale = "1/1";
};

inline constexpr int32_t kPlaybackWindowSize = 40;

std::string PlaybackRequestJson(const PlaybackRequest& request);

// Parts of a running session.
std::string BuildSessionPart(int32_t sessionId, const std::string& json);
// The head of a part that carries media up to the camera, without the empty line that ends it.
std::string MediaPartHead(const char* contentType, int32_t sessionId, size_t length);
std::string PlaySeekPart(int32_t sessionId, int32_t startTime, const std::string& scale);
std::string PlayScalePart(int32_t sessionId, const std::string& scale);
std::string SequenceAckPart(int32_t sessionId, int64_t received);
