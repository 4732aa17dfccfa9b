#pragma once

#include <string>

#include "core/bytes.h"

// The results of the socket layer and of the protocols on it.
enum SockError : int32_t {
    SOCK_OK = 0,
    SOCK_ERR_ARG = -1,
    SOCK_ERR_CLOSED = -2,  // also when the caller's thread is told to stop
    SOCK_ERR_NO_ADDRESS = -3,
    SOCK_ERR_TIMEOUT = -4,
    SOCK_ERR_IO = -5,
    SOCK_ERR_LINE_TOO_LONG = -6,
    SOCK_ERR_TS_FORMAT = -993,
    SOCK_ERR_JSON = -994,
    SOCK_ERR_DEVICE = -995,
    SOCK_ERR_AUTH = -996,
    SOCK_ERR_PROTOCOL = -999,
};

inline constexpr size_t kMaxLineLength = 512;

// A byte stream to the camera, with buffered reads. The protocols see only this, so they also run
// on scripted bytes. One thread opens and reads; any thread may send.
class Connection {
public:
    virtual ~Connection() = default;

    // Closes what was open before.
    SockError Open();
    virtual void Close() = 0;

    // The bytes of one call never mix with those of another.
    virtual SockError SendAll(std::string_view bytes) = 0;

    // Fills all of the target or fails: part of it is never a success.
    SockError RecvExact(std::span<uint8_t> target);
    SockError Skip(size_t count);

    // One line without its CR LF; a lone LF ends no line. An over-long line is used up to the limit.
    SockError ReadLine(std::string& line, size_t limit = kMaxLineLength);

    // The seconds that RecvExact and Skip wait for their first byte; negative for no limit.
    int32_t m_nRecvTimeout = 10;

protected:
    virtual SockError Connect() = 0;
    // Waits for at least one byte, without limit for a negative time. Returns their count or a SockError.
    virtual int Receive(std::span<uint8_t> target, int64_t timeoutMs) = 0;

private:
    SockError NeedBytes(int64_t timeoutMs);
    SockError Consume(size_t count, uint8_t* target);

    Bytes m_buffer;
    ByteSpan m_unread;  // inside m_buffer
};
