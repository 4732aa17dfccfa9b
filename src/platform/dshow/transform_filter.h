#pragma once

#include "platform/dshow/input_pin.h"
#include "platform/dshow/output_pin.h"

// A filter with one input and one output that works on the thread that brings it a sample.
class CTransformFilter : public CBaseFilter {
public:
    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int index) override;

    // Returns only when the sample in hand is done.
    STDMETHODIMP Stop() override;

protected:
    explicit CTransformFilter(REFCLSID clsid) : CBaseFilter(clsid) {}

    virtual HRESULT CheckInputType(const CMediaType& input) = 0;
    // The output type and buffers for the connected input type.
    virtual std::optional<CMediaType> GetMediaType(const CMediaType& input) = 0;
    virtual BufferRequest DecideBufferSize(const CMediaType& input) = 0;

    // Takes one sample and delivers what it makes of it, in any number of samples, through Output().
    // Calls never overlap.
    virtual HRESULT Transform(IMediaSample& input) = 0;
    // A flush has ended: what comes next does not follow on from what came before.
    virtual void OnFlushed() {}

    CBaseInputPin& Input() { return m_input; }
    CBaseOutputPin& Output() { return m_output; }

private:
    class InputPin final : public CBaseInputPin {
    public:
        explicit InputPin(CTransformFilter& owner) : CBaseInputPin(owner, L"In"), m_owner(owner) {}
        HRESULT CheckMediaType(const CMediaType& type) override { return m_owner.CheckInputType(type); }
        STDMETHODIMP EndOfStream() override { return m_owner.m_output.DeliverEndOfStream(); }
        STDMETHODIMP BeginFlush() override;
        STDMETHODIMP EndFlush() override;

    private:
        HRESULT OnSample(IMediaSample& sample) override;
        CTransformFilter& m_owner;
    };

    class OutputPin final : public CBaseOutputPin {
    public:
        explicit OutputPin(CTransformFilter& owner) : CBaseOutputPin(owner, L"Out"), m_owner(owner) {}
        HRESULT CheckMediaType(const CMediaType& type) override;
        std::optional<CMediaType> GetMediaType() override;

    private:
        BufferRequest DecideBufferSize() override;
        CTransformFilter& m_owner;
    };

    CCritSec m_csReceive;  // held around Transform and OnFlushed
    InputPin m_input{*this};
    OutputPin m_output{*this};
};
