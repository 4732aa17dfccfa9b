#pragma once

#include <dshow.h>

#include <map>

#include "platform/com.h"
#include "platform/worker.h"

// A reference clock on the performance counter. Its thread starts with the first request for a signal.
class CBaseReferenceClock final : public CUnknown<IReferenceClock> {
public:
    STDMETHODIMP GetTime(REFERENCE_TIME* time) override;
    STDMETHODIMP AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event,
                            DWORD_PTR* cookie) override;
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE semaphore,
                                DWORD_PTR* cookie) override;
    STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

private:
    struct Request {
        REFERENCE_TIME due;
        REFERENCE_TIME period;  // 0: the handle is an event, set once; otherwise a semaphore
        HANDLE handle;
    };

    void* FindInterface(REFIID iid) override { return InterfaceOf<IReferenceClock>(this, iid); }
    HRESULT Add(const Request& request, DWORD_PTR* cookie);
    DWORD SignalDueRequests();

    CCritSec m_csRequests;
    std::map<DWORD_PTR, Request> m_requests;
    DWORD_PTR m_lastCookie = 0;
    Signal m_changed;
    Worker m_thread;
};
