#pragma once

#include "stream/net/connection.h"

// The place of the P2P and relay channels. No cloud transport exists, so it never opens.
class CloudConnection final : public Connection {
public:
    void Close() override {}
    SockError SendAll(std::string_view) override { return SOCK_ERR_CLOSED; }

private:
    SockError Connect() override { return SOCK_ERR_ARG; }
    int Receive(std::span<uint8_t>, int64_t) override { return SOCK_ERR_CLOSED; }
};
