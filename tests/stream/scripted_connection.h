// A connection whose camera answers from a script: one text for each time it is opened.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "stream/net/connection.h"

class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(std::vector<std::string> answers) : m_answers(std::move(answers)) {}

    std::vector<std::string> requests;  // all that was sent on each connection, in order

    void Close() override { m_open = false; }
    SockError SendAll(std::string_view bytes) override {
        if (!m_open) return SOCK_ERR_CLOSED;
        requests.back() += bytes;
        return SOCK_OK;
    }

protected:
    SockError Connect() override {
        if (requests.size() == m_answers.size()) return SOCK_ERR_IO;
        requests.emplace_back();
        m_unread = m_answers[requests.size() - 1];
        m_open = true;
        return SOCK_OK;
    }
    int Receive(std::span<uint8_t> target, int64_t) override {
        if (!m_open || m_unread.empty()) return SOCK_ERR_CLOSED;
        const size_t count = std::min(target.size(), m_unread.size());
        std::copy_n(m_unread.begin(), count, target.begin());
        m_unread.erase(0, count);
        return static_cast<int>(count);
    }

private:
    std::vector<std::string> m_answers;
    std::string m_unread;
    bool m_open = false;
};
