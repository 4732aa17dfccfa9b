#pragma once

#include "platform/dshow/base_pin.h"

struct BufferRequest {
    long count;
    long size;
};

class CBaseOutputPin : public CUnknown<CBasePin, IQualityControl> {
public:
    // Waits for a free buffer. Empty while the pin is unconnected or its filter is stopped.
    ComPtr<IMediaSample> GetDeliveryBuffer();
    HRESULT Deliver(IMediaSample& sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();

    HRESULT Active() override;
    void Inactive() override;

    STDMETHODIMP Connect(IPin* peer, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }

    // A live source cannot go faster or slower, so quality messages are ignored.
    STDMETHODIMP Notify(IBaseFilter*, Quality) override { return S_OK; }
    STDMETHODIMP SetSink(IQualityControl*) override { return S_OK; }

protected:
    CBaseOutputPin(CBaseFilter& filter, const wchar_t* name);

    // The connection fails when the allocator grants smaller buffers.
    virtual BufferRequest DecideBufferSize() = 0;

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<IPin, IQualityControl>(this, iid); }
    HRESULT DecideAllocator(IMemInputPin& input);
    HRESULT UseAllocator(IMemInputPin& input, IMemAllocator& allocator);
    HRESULT CallPeer(HRESULT (STDMETHODCALLTYPE IPin::*method)());
};
