#pragma once

#include <atomic>
#include <new>

#include "platform/win32.h"

// A lock that its holder may take again.
class CCritSec {
public:
    CCritSec() { InitializeCriticalSection(&m_section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    ~CCritSec() { DeleteCriticalSection(&m_section); }

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class [[nodiscard]] CAutoLock {
public:
    explicit CAutoLock(CCritSec& lock) : m_lock(lock) { m_lock.Lock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock() { m_lock.Unlock(); }

private:
    CCritSec& m_lock;
};

// An event object. It throws std::bad_alloc when the system has no handle left.
class Waitable {
public:
    HANDLE Handle() const { return m_event.Get(); }

    // False when the time ran out.
    bool Wait(DWORD timeoutMs) const { return WaitForSingleObject(Handle(), timeoutMs) == WAIT_OBJECT_0; }

protected:
    explicit Waitable(bool manualReset) : m_event(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {
        if (!m_event) throw std::bad_alloc();
    }

private:
    KernelHandle m_event;
};

// A state that stays set until it is reset.
class Event : public Waitable {
public:
    Event() : Waitable(true) {}

    bool IsSet() const { return m_set; }
    void Set() {
        m_set = true;
        SetEvent(Handle());
    }
    void Reset() {
        ResetEvent(Handle());
        m_set = false;
    }

private:
    std::atomic<bool> m_set = false;  // saves IsSet a system call
};

// Tells one waiting thread to look again; the wait uses it up.
class Signal : public Waitable {
public:
    Signal() : Waitable(false) {}

    void Raise() const { SetEvent(Handle()); }
};
