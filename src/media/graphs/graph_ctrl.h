#pragma once

#include <dshow.h>

#include <memory>
#include <string_view>

#include "media/overlay/edit_rect.h"
#include "platform/com.h"

// The filter's first unconnected pin of that direction, or of the inputs the first whose name begins
// with the prefix. Empty when there is none.
ComPtr<IPin> FindUnconnectedPin(IBaseFilter& filter, PIN_DIRECTION direction);
ComPtr<IPin> FindInputPinByName(IBaseFilter& filter, std::wstring_view prefix);

// One DirectShow filter graph, for the window thread only. Its end stops the graph and removes the filters.
class CGraphCtrl {
public:
    // Null when the graph manager cannot be had.
    static std::unique_ptr<CGraphCtrl> Create();
    ~CGraphCtrl();

    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name);
    // Joins the first free output pin of the one filter to the first free input pin of the other.
    HRESULT ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream);

    // Both answer S_FALSE when the graph is in that state already.
    HRESULT RunGraph();
    HRESULT StopGraph();

    // In hundredths of a decibel.
    bool SetVolume(long volume);

    // Stops the graph and takes every filter out of it, so that it can take new ones.
    void RemoveAllFilters();

    // Graph events then arrive at the video window as WM_PLAYER_GRAPH_NOTIFY.
    void SetVideoWindow(HWND controlWindow, HWND videoWindow);
    // Empties the event queue; an abort runs the graph again.
    void HandleGraphEvent();

    // Moves the video window over the whole screen or back into the control window, then lays it out.
    void ApplyFullScreen();
    void UpdateVideoPosition();
    void SetRendererSize(long width, long height);
    void ShowRenderer();

    bool m_bFullScreen = false;
    double m_dZoom = 1.0;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;

private:
    CGraphCtrl() = default;
    HRESULT QueryGraphInterfaces();
    void ReleaseGraph();
    HRESULT ConnectPinToFilter(IPin& output, IBaseFilter& downstream);
    bool IsInState(FILTER_STATE wanted);
    void PlaceRenderer(const Box& box);

    ComApartment m_apartment;
    ComPtr<IGraphBuilder> m_builder;
    ComPtr<IMediaControl> m_control;
    ComPtr<IMediaEventEx> m_events;
    // Reaches a renderer that has a window of its own. A renderless one refuses every call, so no
    // step depends on its results.
    ComPtr<IVideoWindow> m_rendererWindow;
    HWND m_hControlWnd = nullptr;
    HWND m_hVideoWnd = nullptr;
};
