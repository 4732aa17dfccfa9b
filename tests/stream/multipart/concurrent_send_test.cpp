// Acknowledgements and play requests go out from several threads on one socket.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/strings.h"
#include "stream/multipart/client_parts.h"
#include "stream/net/media_sock_ctrl.h"

namespace {

constexpr int kThreads = 4;
constexpr int kPartsEach = 200;

TEST(ConcurrentSend, PartsOfSeveralThreadsArriveWhole) {
    const WinsockScope winsock;
    SocketHandle listener = NewSocket(SOCK_STREAM);
    const sockaddr_in any = SocketAddress(ParseIPv4Address("127.0.0.1"), 0);
    ASSERT_EQ(bind(listener.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(listen(listener.Get(), 1), 0);
    const uint16_t port = ntohs(LocalAddressOf(listener.Get()).sin_port);

    Event stop;
    CMediaSockCtrl connection(stop);
    connection.SetHost("127.0.0.1", port);
    ASSERT_EQ(connection.Open(), SOCK_OK);
    SocketHandle peer(accept(listener.Get(), nullptr, nullptr));
    ASSERT_TRUE(peer);

    // Long parts among short ones, so that a send may take several calls.
    const auto partOf = [](int thread, int part) {
        return thread % 2 ? SequenceAckPart(thread, part)
                          : PlaySeekPart(thread, part, std::string(5000, 's'));
    };
    std::multiset<std::string> sent;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int part = 0; part < kPartsEach; ++part) sent.insert(partOf(thread, part));
    }
    size_t total = 0;
    for (const std::string& part : sent) total += part.size();

    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        while (received.size() < total) {
            const int count = recv(peer.Get(), buffer, sizeof buffer, 0);
            if (count <= 0) break;
            received.append(buffer, count);
        }
    });
    std::vector<std::thread> senders;
    for (int thread = 0; thread < kThreads; ++thread) {
        senders.emplace_back([&, thread] {
            for (int part = 0; part < kPartsEach; ++part) {
                EXPECT_EQ(connection.SendAll(partOf(thread, part)), SOCK_OK);
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    reader.join();
    ASSERT_EQ(received.size(), total);

    // Each part is found whole where the one before ended.
    std::multiset<std::string> arrived;
    for (size_t at = 0; at < received.size();) {
        const size_t body = received.find("\r\n\r\n", at);
        ASSERT_NE(body, std::string::npos);
        const size_t length = static_cast<size_t>(
            ParseDecimal(std::string_view(received).substr(received.find("Content-Length: ", at) + 16)));
        const size_t end = std::min(body + 4 + length + 2, received.size());
        arrived.insert(received.substr(at, end - at));
        at = end;
    }
    EXPECT_TRUE(arrived == sent);
}

}  // namespace
