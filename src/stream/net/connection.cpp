#include "stream/net/connection.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int64_t kLineTimeoutMs = 30'000;
// Once something has begun to arrive, the rest of it is expected soon.
constexpr int64_t kRestTimeoutMs = 10'000;

}  // namespace

SockError Connection::Open() {
    Close();
    m_unread = {};
    return Connect();
}

SockError Connection::NeedBytes(int64_t timeoutMs) {
    if (!m_unread.empty()) return SOCK_OK;
    m_buffer.resize(kBufferSize);
    const int count = Receive(m_buffer, timeoutMs);
    if (count < 0) return static_cast<SockError>(count);
    m_unread = ByteSpan(m_buffer).first(count);
    return SOCK_OK;
}

SockError Connection::Consume(size_t count, uint8_t* target) {
    for (int64_t timeoutMs = m_nRecvTimeout * int64_t{1000}; count > 0; timeoutMs = kRestTimeoutMs) {
        if (const SockError error = NeedBytes(timeoutMs)) return error;
        const size_t taken = std::min(count, m_unread.size());
        if (target) target = std::copy_n(m_unread.data(), taken, target);
        m_unread = m_unread.subspan(taken);
        count -= taken;
    }
    return SOCK_OK;
}

SockError Connection::RecvExact(std::span<uint8_t> target) { return Consume(target.size(), target.data()); }

SockError Connection::Skip(size_t count) { return Consume(count, nullptr); }

SockError Connection::ReadLine(std::string& line, size_t limit) {
    line.clear();
    while (!line.ends_with("\r\n")) {
        if (line.size() == limit) return SOCK_ERR_LINE_TOO_LONG;
        if (const SockError error = NeedBytes(line.empty() ? kLineTimeoutMs : kRestTimeoutMs)) return error;
        line += static_cast<char>(m_unread.front());
        m_unread = m_unread.subspan(1);
    }
    line.resize(line.size() - 2);
    return SOCK_OK;
}
