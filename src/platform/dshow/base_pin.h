#pragma once

#include <optional>
#include <string_view>

#include "platform/dshow/base_filter.h"
#include "platform/dshow/media_type.h"

// What input and output pins share. A pin is a member of its filter and counts references with it.
class CBasePin : public IPin {
public:
    // S_OK when the pin can work with the type.
    virtual HRESULT CheckMediaType(const CMediaType& type) = 0;
    // The one type that the pin proposes, if it has one.
    virtual std::optional<CMediaType> GetMediaType() { return {}; }

    // The filter leaves the stopped state, and returns to it.
    virtual HRESULT Active() { return S_OK; }
    virtual void Inactive() {}

    std::wstring_view Name() const { return m_name; }
    bool IsConnected() const { return static_cast<bool>(Peer()); }
    CMediaType CurrentMediaType() const;

    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

protected:
    // The name is a literal.
    CBasePin(CBaseFilter& filter, const wchar_t* name, PIN_DIRECTION direction)
        : m_filter(filter), m_name(name), m_direction(direction) {}

    // S_OK when the pin is free and its filter is stopped.
    HRESULT CheckCanConnect() const;
    void SetConnection(IPin* peer, const CMediaType& type);
    virtual void BreakConnection() { SetConnection(nullptr, {}); }

    // These hand out references, so a streaming thread keeps its peer through a disconnection.
    ComPtr<IPin> Peer() const;
    ComPtr<IMemAllocator> Allocator() const;
    void SetAllocator(IMemAllocator* allocator);

    CBaseFilter& m_filter;

private:
    const wchar_t* const m_name;
    const PIN_DIRECTION m_direction;

    mutable CCritSec m_csConnection;  // guards the three below; no other lock is taken inside it
    ComPtr<IPin> m_peer;
    ComPtr<IMemAllocator> m_allocator;
    CMediaType m_type;
};
