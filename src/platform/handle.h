#pragma once

#include <utility>

// Owns one handle and gives it to Close in the end. Only a non-null handle is owned: a call that
// fails with another value (INVALID_HANDLE_VALUE, INVALID_SOCKET) is checked before it gets here.
template <class Handle, auto Close>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    explicit operator bool() const { return m_handle != Handle{}; }
    Handle operator->() const { return m_handle; }
    Handle Get() const { return m_handle; }
    Handle Release() { return std::exchange(m_handle, Handle{}); }

    void Reset(Handle handle = Handle{}) {
        if (Handle old = std::exchange(m_handle, handle); old != Handle{}) Close(old);
    }

    // For calls that hand their result out through a pointer.
    Handle* Put() {
        Reset();
        return &m_handle;
    }

private:
    Handle m_handle{};
};
