#include "stream/multipart/part_reader.h"

#include "stream/multipart/json_fields.h"

namespace {

constexpr size_t kLineEnd = 2;

// Reads on past the limit to the end of the line.
SockError ReadWholeLine(Connection& connection, std::string& line) {
    SockError error;
    while ((error = connection.ReadLine(line)) == SOCK_ERR_LINE_TOO_LONG) line.clear();
    return error;
}

}  // namespace

SockError ReadPartHeader(Connection& connection, PartHeader& header) {
    std::string line;
    for (;;) {
        const SockError error = connection.ReadLine(line);
        if (error == SOCK_ERR_LINE_TOO_LONG) {
            if (ReadWholeLine(connection, line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
            header.afterJunk = true;
            continue;  // an over-long line is no boundary, whatever it began with
        }
        if (error != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.starts_with(kDeviceBoundary)) break;
        header.afterJunk |= !line.empty();
    }
    for (;;) {
        if (connection.ReadLine(line) != SOCK_OK) return SOCK_ERR_PROTOCOL;
        if (line.empty()) return SOCK_OK;
        ApplyPartHeaderLine(header, line);
    }
}

int32_t ReadPartBody(Connection& connection, int32_t length, bool encrypted, const MediaKeyState& key,
                     std::span<uint8_t> cipherBuffer, std::span<uint8_t> body) {
    if (length < 0 || static_cast<size_t>(length) > body.size() ||
        (encrypted && static_cast<size_t>(length) > cipherBuffer.size())) {
        return SOCK_ERR_ARG;
    }
    const auto count = static_cast<size_t>(length);
    if (!encrypted) {
        const SockError error = connection.RecvExact(body.first(count));
        return error != SOCK_OK ? error : length;
    }
    if (const SockError error = connection.RecvExact(cipherBuffer.first(count))) return error;
    return DecryptMediaPart(key, cipherBuffer.first(count), body);
}

SockError ReadJsonBody(Connection& connection, int32_t length, std::string& json) {
    json.clear();
    if (length < 0) return SOCK_ERR_JSON;
    const size_t count = static_cast<size_t>(length) + kLineEnd;
    if (static_cast<size_t>(length) > kMaxJsonPartLength) {
        const SockError error = connection.Skip(count);
        return error != SOCK_OK ? error : SOCK_ERR_JSON;
    }
    json.resize(count);
    if (const SockError error =
            connection.RecvExact(std::span(reinterpret_cast<uint8_t*>(json.data()), json.size())))
        return error;
    json.resize(static_cast<size_t>(length));
    return SOCK_OK;
}
