// Bytes as the camera sends them in a multipart session.
#pragma once

#include <string>

#include "core/bytes.h"
#include "core/strings.h"

inline Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

inline std::string DevicePart(std::string_view type, std::string_view body, std::string_view headers = "") {
    return Format("----device-stream-boundary--\r\nContent-Type: %.*s\r\nContent-Length: %zu\r\n%.*s\r\n",
                  static_cast<int>(type.size()), type.data(), body.size(), static_cast<int>(headers.size()),
                  headers.data()) +
           std::string(body) + "\r\n";
}

inline std::string JsonPart(int32_t session, std::string_view json) {
    return DevicePart("application/json", json, Format("X-Session-Id: %d\r\n", session));
}

inline constexpr char kSessionOk[] = "HTTP/1.0 200 OK\r\nServer: Streamd,x\r\n\r\n";
