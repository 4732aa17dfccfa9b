#include "platform/worker.h"

#include <process.h>

#include <exception>

#include "platform/diagnostics.h"

namespace {

// The host's program sets the stack that a thread reserves by default, 1 or 2 MB, and the sixteen
// players of a 32-bit page share its address space. The deepest worker, a recording's writer with its
// 64 KB block, uses a small part of this; FFmpeg's and the platform's own threads keep their default.
constexpr unsigned kWorkerStackReserve = 512 * 1024;

}  // namespace

bool Worker::Start(std::function<void()> body) {
    if (Exists()) return true;
    m_stop.Reset();
    m_body = std::move(body);
    m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kWorkerStackReserve, ThreadProc, this,
                                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)));
    return Exists();
}

void Worker::Stop() {
    if (!Exists()) return;
    RequestStop();
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    m_body = nullptr;
}

bool Worker::IsRunning() const { return Exists() && WaitForSingleObject(m_thread.Get(), 0) == WAIT_TIMEOUT; }

bool Worker::WaitFor(const Waitable& object, DWORD timeoutMs) const {
    const HANDLE handles[] = {m_stop.Handle(), object.Handle()};
    return WaitForMultipleObjects(2, handles, FALSE, timeoutMs) == WAIT_OBJECT_0 + 1;
}

unsigned __stdcall Worker::ThreadProc(void* worker) {
    try {
        static_cast<Worker*>(worker)->m_body();
    } catch (const std::exception& error) {
        Diagnostic("A worker thread ended early: %s\n", error.what());
    } catch (...) {
        Diagnostic("A worker thread ended early\n");
    }
    return 1;
}
