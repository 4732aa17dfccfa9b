#pragma once

#include <span>

#include "platform/dshow/base_pin.h"

// The bytes that a sample holds, and all of its buffer. Empty when it has none.
std::span<const uint8_t> SampleData(IMediaSample& sample);
std::span<uint8_t> SampleBuffer(IMediaSample& sample);

class CBaseInputPin : public CUnknown<CBasePin, IMemInputPin> {
public:
    void Inactive() override { m_flushing = false; }

    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin* peer, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP Receive(IMediaSample* sample) final;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

protected:
    CBaseInputPin(CBaseFilter& filter, const wchar_t* name);

    // Gets each sample of the media stream that arrives while the pin is streaming, with no lock held.
    virtual HRESULT OnSample(IMediaSample& sample) = 0;

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<IPin, IMemInputPin>(this, iid); }

    std::atomic<bool> m_flushing = false;
};

// The pin of a filter that ends a stream: it tells the graph, once, when the stream is over.
class CRenderedInputPin : public CBaseInputPin {
public:
    HRESULT Active() override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP EndFlush() override;

protected:
    using CBaseInputPin::CBaseInputPin;

private:
    std::atomic<bool> m_ended = false;
};
