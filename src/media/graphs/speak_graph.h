// The graph that captures the microphone for talk: the first audio capture device, set to mono
// 16-bit PCM, then a G.711 encoder, then the sender whose queue the talk stream object drains.
// All of it belongs to the window thread.
#pragma once

#include <memory>

#include "core/audio_headers.h"
#include "media/filters/net_sender.h"
#include "media/graphs/filter_ctrl.h"

// The name of the first microphone line of a recording destination of the system's mixers, at most
// 255 characters; the name stays as it was when there is none. False also when a mixer cannot be
// opened or asked, even after a line was found.
BOOL FindMicrophoneLineName(wchar_t (&name)[256]);

class CSpeakGraph {
public:
    CSpeakGraph() = default;
    CSpeakGraph(const CSpeakGraph&) = delete;
    CSpeakGraph& operator=(const CSpeakGraph&) = delete;
    ~CSpeakGraph() { ReleaseGraph(); }

    HRESULT CreateGraph();
    // Adds what is missing: the device, configured, both encoders and the sender. 0 on success; 1
    // without a graph.
    HRESULT BuildGraph();
    // Joins the chain of the codec. 0 on success, also for a codec that has no chain; 1 when a filter is
    // missing.
    HRESULT ConnectGraph();
    HRESULT RunGraph();
    // Stops the graph and lets go of its filters. The manager stays for the next build, since some
    // systems' managers leave a handle behind when they go.
    void ReleaseGraph();
    void ReleaseFilters();

    bool HasGraph() const { return static_cast<bool>(m_pGraph); }
    // Held by the talk stream object too, so that a rebuild never frees it under its thread.
    ComPtr<CFilterNetSender> Sender() const { return m_pSender; }

    // Written by the player before it builds.
    int16_t m_nChannels = 1;
    int32_t m_nSampleRate = 8000;
    int16_t m_nBitsPerSample = 16;
    AudioCodecType m_nCodec = AUDIO_CODEC_G711U;

private:
    HRESULT PrepareCaptureDevice(IBaseFilter& device) const;
    HRESULT ConfigureCapturePin(IPin& output) const;
    static HRESULT EnableMicrophoneLine(IBaseFilter& device);
    HRESULT AddFilter(const ComPtr<IBaseFilter>& filter, const wchar_t* name);
    IBaseFilter* EncoderFor(AudioCodecType codec) const;

    std::unique_ptr<CGraphCtrl> m_pGraph;
    std::unique_ptr<CEnumFilterCtrl> m_pCaptureDevice;
    ComPtr<IBaseFilter> m_pSpareEncoder;  // of AUDIO_CODEC_MPEG, for which no encoder exists
    ComPtr<IBaseFilter> m_pAlawEncoder;
    ComPtr<IBaseFilter> m_pMulawEncoder;
    ComPtr<CFilterNetSender> m_pSender;
};
