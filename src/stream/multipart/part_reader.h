// Reads the camera's parts off the connection of a multipart session.
#pragma once

#include <span>
#include <string>

#include "stream/multipart/media_key.h"
#include "stream/multipart/part_header.h"
#include "stream/net/connection.h"

// Skips what precedes the camera's next boundary line, over-long lines included, then reads the
// header lines. SOCK_ERR_PROTOCOL when a line cannot be read.
SockError ReadPartHeader(Connection& connection, PartHeader& header);

// Receives exactly length bytes into the body, or, when the part is encrypted, into the cipher
// buffer and decrypts them into the body. The bytes of the body, or a SockError or AesResult.
// Both buffers must hold length bytes.
int32_t ReadPartBody(Connection& connection, int32_t length, bool encrypted, const MediaKeyState& key,
                     std::span<uint8_t> cipherBuffer, std::span<uint8_t> body);

// The body of a JSON part and the line end behind it. SOCK_ERR_JSON for a part too long to read,
// whose bytes are then used up.
SockError ReadJsonBody(Connection& connection, int32_t length, std::string& json);
