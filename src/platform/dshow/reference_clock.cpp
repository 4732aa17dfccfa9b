#include "platform/dshow/reference_clock.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr REFERENCE_TIME kMillisecond = 10'000;

REFERENCE_TIME Now() {
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(100);
}

}  // namespace

STDMETHODIMP CBaseReferenceClock::GetTime(REFERENCE_TIME* time) {
    if (!time) return E_POINTER;
    *time = Now();
    return S_OK;
}

STDMETHODIMP CBaseReferenceClock::AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event,
                                             DWORD_PTR* cookie) {
    return Add({base + offset, 0, reinterpret_cast<HANDLE>(event)}, cookie);
}

STDMETHODIMP CBaseReferenceClock::AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period,
                                                 HSEMAPHORE semaphore, DWORD_PTR* cookie) {
    return period > 0 ? Add({start, period, reinterpret_cast<HANDLE>(semaphore)}, cookie) : E_INVALIDARG;
}

STDMETHODIMP CBaseReferenceClock::Unadvise(DWORD_PTR cookie) {
    CAutoLock lock(m_csRequests);
    return m_requests.erase(cookie) ? S_OK : S_FALSE;
}

HRESULT CBaseReferenceClock::Add(const Request& request, DWORD_PTR* cookie) try {
    if (!cookie) return E_POINTER;
    if (request.due <= 0 || !request.handle) return E_INVALIDARG;
    CAutoLock lock(m_csRequests);
    const bool started = m_thread.Start([this] {
        while (!m_thread.Stopping()) m_thread.WaitFor(m_changed, SignalDueRequests());
    });
    if (!started) return E_OUTOFMEMORY;
    *cookie = ++m_lastCookie;
    m_requests[*cookie] = request;
    m_changed.Raise();
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

// Returns the milliseconds until the next request is due.
DWORD CBaseReferenceClock::SignalDueRequests() {
    CAutoLock lock(m_csRequests);
    const REFERENCE_TIME now = Now();
    std::erase_if(m_requests, [now](const auto& entry) {
        const bool due = entry.second.period == 0 && entry.second.due <= now;
        if (due) SetEvent(entry.second.handle);
        return due;
    });

    REFERENCE_TIME wait = INFINITE;
    for (auto& [cookie, request] : m_requests) {
        if (request.due <= now) {
            ReleaseSemaphore(request.handle, 1, nullptr);
            request.due += ((now - request.due) / request.period + 1) * request.period;
        }
        wait = std::min(wait, (request.due - now) / kMillisecond + 1);
    }
    return static_cast<DWORD>(wait);
}
