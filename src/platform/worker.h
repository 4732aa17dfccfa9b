#pragma once

#include <functional>

#include "platform/sync.h"

// A thread with its stop event. One thread owns the worker and starts and stops it; the body ends
// every wait on the stop event, so that stopping never takes long.
class Worker {
public:
    ~Worker() { Stop(); }

    // Does nothing while a thread exists, even one that has ended. True when one exists afterwards.
    bool Start(std::function<void()> body);

    // Lets several workers wind down side by side before Stop waits for each.
    void RequestStop() { m_stop.Set(); }
    void Stop();

    bool Exists() const { return static_cast<bool>(m_thread); }
    bool IsRunning() const;

    // For the body.
    const Event& StopEvent() const { return m_stop; }
    bool Stopping() const { return m_stop.IsSet(); }
    void Pause(DWORD milliseconds) const { m_stop.Wait(milliseconds); }
    // False when the time ran out or the worker is to stop.
    bool WaitFor(const Waitable& object, DWORD timeoutMs = INFINITE) const;

private:
    static unsigned __stdcall ThreadProc(void* worker);

    Event m_stop;
    std::function<void()> m_body;
    KernelHandle m_thread;
};
