#pragma once

#include <memory>

#include "core/audio_headers.h"
#include "media/filters/buf_receiver.h"
#include "media/graphs/graph_ctrl.h"
#include "mp4/encoder_filter.h"

// The graph that records the live or played-back stream into one MP4 file: "Video Receiver" and
// "Audio Receiver" feed the "MP4 Encoder". Its filters are made for each file; the graph manager
// lives on with the object, since some systems' managers leave a handle behind when they go.
// All of it belongs to the window thread. Results are 0 for success unless a comment says
// otherwise.
class CCaptureGraph {
public:
    CCaptureGraph() = default;
    CCaptureGraph(const CCaptureGraph&) = delete;
    CCaptureGraph& operator=(const CCaptureGraph&) = delete;
    ~CCaptureGraph();

    HRESULT CreateGraph();
    // Builds the receivers that are wanted and the encoder; a second build releases the receivers
    // instead. 1 when no receiver is wanted.
    HRESULT BuildGraph(const wchar_t* path);
    // Only the video connection can make it succeed: a recording without pictures is refused.
    HRESULT ConnectGraph();
    // The encoder opens its file when the graph runs and closes it when it stops.
    HRESULT RunGraph();
    // Stops the graph and lets go of its filters; the manager stays for the next file.
    void ReleaseGraph();
    void ReleaseFilters();

    bool HasGraph() const { return static_cast<bool>(m_pGraph); }
    ComPtr<CFilterBufReceiver> VideoReceiver() const { return m_pVideoReceiver; }
    ComPtr<CFilterBufReceiver> AudioReceiver() const { return m_pAudioReceiver; }
    CFilterMP4Encoder* Encoder() const { return m_pEncoder.Get(); }

    // Written by the player before it builds.
    bool m_bWantVideo = false;
    bool m_bWantAudio = false;
    VideoFormatInfo m_videoFormat;
    AudioFormatInfo m_audioFormat{.codec = AUDIO_CODEC_MPEG};
    HWND m_hNotifyWnd = nullptr;

private:
    std::unique_ptr<CGraphCtrl> m_pGraph;
    ComPtr<CFilterBufReceiver> m_pVideoReceiver;
    ComPtr<CFilterBufReceiver> m_pAudioReceiver;
    ComPtr<CFilterMP4Encoder> m_pEncoder;
};
