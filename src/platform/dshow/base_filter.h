#pragma once

#include <dshow.h>

#include <atomic>

#include "platform/com.h"
#include "platform/sync.h"

class CBasePin;

// What every filter of ours shares: its place in a graph, its state and the walk over its pins.
// The pins are members of the derived class.
class CBaseFilter : public CUnknown<IBaseFilter> {
public:
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int index) = 0;

    // Guards changes of state and of the pins' connections. It is never held while a sample goes
    // downstream, where a renderer may keep the thread until the sample is due.
    CCritSec& FilterLock() { return m_csFilter; }
    FILTER_STATE State() const { return m_state; }
    void NotifyEvent(long code, LONG_PTR first, LONG_PTR second);

    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

protected:
    explicit CBaseFilter(REFCLSID clsid) : m_clsid(clsid) {}
    void* FindInterface(REFIID iid) override;

private:
    const CLSID m_clsid;
    CCritSec m_csFilter;
    std::atomic<FILTER_STATE> m_state = State_Stopped;
    ComPtr<IReferenceClock> m_clock;
    std::atomic<IFilterGraph*> m_graph = nullptr;  // no reference: the graph holds the filter
    wchar_t m_name[MAX_FILTER_NAME] = {};
};
