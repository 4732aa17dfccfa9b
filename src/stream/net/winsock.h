#pragma once

#include <winsock2.h>

#include <string>
#include <string_view>

#include "platform/sync.h"

using SocketHandle = UniqueHandle<SOCKET, closesocket>;

// An IPv4 socket of the type SOCK_STREAM or SOCK_DGRAM that child processes do not inherit.
SocketHandle NewSocket(int type);

// A failure is ignored: the socket works without the option.
void SetSocketOption(SOCKET socket, int level, int option, int value);

// Winsock counts its users, so each owner of sockets holds one of these.
class WinsockScope {
public:
    WinsockScope();
    WinsockScope(const WinsockScope&) = delete;
    WinsockScope& operator=(const WinsockScope&) = delete;
    ~WinsockScope();

private:
    bool m_started;
};

// Addresses are in network byte order, and INADDR_NONE is no address.
uint32_t ParseIPv4Address(const std::string& text);
std::string FormatIPv4Address(uint32_t address);
sockaddr_in SocketAddress(uint32_t address, uint16_t port);
// All zero when the socket is not bound.
sockaddr_in LocalAddressOf(SOCKET socket);

// The first address of the name. The second form gives up as soon as the event is set.
uint32_t ResolveHostName(const std::string& name);
uint32_t ResolveHostName(const std::string& name, const Event& stop);
