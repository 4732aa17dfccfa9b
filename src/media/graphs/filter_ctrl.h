#pragma once

#include "media/graphs/graph_ctrl.h"

// Creates one of the platform's filters and holds it. No failure leaves a filter behind.
class CFilterCtrl {
public:
    // The name is a literal.
    CFilterCtrl(CGraphCtrl& graph, REFCLSID clsid, const wchar_t* name)
        : m_graph(graph), m_clsid(clsid), m_name(name) {}
    virtual ~CFilterCtrl() = default;

    // The result of a creation that left no filter: a filter was held already, which is let go,
    // or none could be made.
    static constexpr HRESULT kNoFilter = 1;

    HRESULT AddToGraph();
    // For a filter that is configured before it joins the graph.
    virtual HRESULT CreateInstance();

    IBaseFilter* Filter() const { return m_filter.Get(); }

protected:
    ComPtr<IBaseFilter> m_filter;

private:
    CGraphCtrl& m_graph;
    CLSID m_clsid;
    const wchar_t* m_name;
};

// The first audio capture device whose name can be read and that can be opened. S_FALSE, with no
// filter, when there is none, also when the devices cannot be listed; a failure only when the
// system's device enumerator cannot be had. COM must be initialised.
HRESULT OpenAudioCaptureDevice(ComPtr<IBaseFilter>& filter);

// Takes that device instead of a class.
class CEnumFilterCtrl final : public CFilterCtrl {
public:
    explicit CEnumFilterCtrl(CGraphCtrl& graph)
        : CFilterCtrl(graph, CLSID_AudioInputDeviceCategory, L"Audio Device") {}

    HRESULT CreateInstance() override { return OpenAudioCaptureDevice(m_filter); }
};
