#include "stream/net/winsock.h"

#include <memory>
#include <thread>

SocketHandle NewSocket(int type) {
    const SOCKET handle = socket(AF_INET, type, 0);
    if (handle == INVALID_SOCKET) return {};
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
    return SocketHandle(handle);
}

void SetSocketOption(SOCKET socket, int level, int option, int value) {
    setsockopt(socket, level, option, reinterpret_cast<const char*>(&value), sizeof value);
}

WinsockScope::WinsockScope() {
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockScope::~WinsockScope() {
    if (m_started) WSACleanup();
}

uint32_t ParseIPv4Address(const std::string& text) {
    return text.empty() ? INADDR_NONE : inet_addr(text.c_str());
}

std::string FormatIPv4Address(uint32_t address) {
    const char* text = inet_ntoa(SocketAddress(address, 0).sin_addr);
    return text ? text : "";
}

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
    sockaddr_in result{.sin_family = AF_INET, .sin_port = htons(port)};
    result.sin_addr.s_addr = address;
    return result;
}

sockaddr_in LocalAddressOf(SOCKET socket) {
    sockaddr_in address{};
    int size = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return address;
}

uint32_t ResolveHostName(const std::string& name) {
    const WinsockScope winsock;
    const hostent* host = name.empty() ? nullptr : gethostbyname(name.c_str());
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list[0]) return INADDR_NONE;
    return reinterpret_cast<const in_addr*>(host->h_addr_list[0])->s_addr;
}

// A lookup cannot be interrupted, so it runs on a thread that nobody has to wait for. The module is
// pinned (see InstallCrashDumpFilter), so the thread's code outlives every player.
uint32_t ResolveHostName(const std::string& name, const Event& stop) {
    struct Lookup {
        Event done;
        std::atomic<uint32_t> address = INADDR_NONE;
    };
    const auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name] {
        lookup->address = ResolveHostName(name);
        lookup->done.Set();
    }).detach();

    const HANDLE handles[] = {stop.Handle(), lookup->done.Handle()};
    WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    return lookup->address;
}
