#pragma once

#include <memory>
#include <vector>

#include "core/audio_headers.h"
#include "media/filters/h264_decoder.h"
#include "media/filters/net_receiver.h"
#include "media/graphs/filter_ctrl.h"
#include "media/graphs/graph_ctrl.h"
#include "media/overlay/render_path.h"
#include "media/render/allocator7.h"
#include "media/render/allocator9.h"

class CRenderPath9;

// The live or played-back picture and sound of one player: "Video Receiver" -> "H264 Decoder" ->
// the Video Mixing Renderer 9 with our presenter (or, where that renderer cannot be had, the Video
// Mixing Renderer 7 with another of ours), and "Audio Receiver" -> a decoder -> "Audio Renderer". All of it
// belongs to the window thread. Results are 0 for success unless a comment says otherwise.
class CPreviewGraph {
public:
    explicit CPreviewGraph(HWND controlWindow);
    CPreviewGraph(const CPreviewGraph&) = delete;
    CPreviewGraph& operator=(const CPreviewGraph&) = delete;
    ~CPreviewGraph();

    // ---- The video graph ----

    // Marks the format changed when it differs from the one the graph was built for.
    void SetVideoFormat(const VideoFormatInfo* format);
    bool VideoFormatChanged() const { return m_bVideoFormatChanged; }
    const VideoFormatInfo& VideoFormat() const { return m_videoFormat; }

    HRESULT CreateVideoGraph();
    void ReleaseVideoGraph();
    HRESULT SetVideoWindow(HWND controlWindow, HWND videoWindow);
    void SetVideoZoom(double factor);  // 1 to 4; anything else is ignored
    HRESULT BuildVideoGraph();
    HRESULT ConnectVideoGraph();
    void ReleaseVideoFilters();
    // 1 when it ran already; either way WM_PLAYER_STREAM_STATUS says that it runs.
    HRESULT RunVideoGraph();
    HRESULT StopVideoGraph();

    // ---- The audio graph ----

    // The WAVE-header flag alone is no change.
    void SetAudioFormat(const AudioFormatInfo* format);
    bool AudioFormatChanged() const { return m_bAudioFormatChanged; }

    HRESULT CreateAudioGraph();
    void ReleaseAudioGraph();
    HRESULT BuildAudioGraph();
    HRESULT ConnectAudioGraph();
    void ReleaseAudioFilters();
    HRESULT RunAudioGraph();
    HRESULT StopAudioGraph();
    // A level of 0 to 100; 1 without an audio graph or for another level.
    int SetVolume(unsigned level);

    void ReleaseGraphs();

    // ---- Snapshots ----

    // Takes the next decoded picture, at the stream's size, into the snapshot: 0 when taken, 1 when
    // no picture came.
    HRESULT GrabSnapshot();
    // Writes the snapshot as a JPEG of quality 90: 0 when the file was written, 1 when it was not,
    // E_FAIL without a snapshot.
    HRESULT SaveSnapshotJpeg(const wchar_t* path);
    size_t SnapshotBytes() const { return m_snapshot.size(); }

    // ---- What the player reads and hands on ----

    CGraphCtrl* VideoGraph() const { return m_pVideoGraph.get(); }
    ComPtr<CFilterNetReceiver> VideoReceiver() const { return m_pVideoReceiver; }
    ComPtr<CFilterNetReceiver> AudioReceiver() const { return m_pAudioReceiver; }
    ComPtr<CFilterH264Decoder> Decoder() const { return m_pDecoder; }
    ComPtr<CAllocator> Allocator9() const;
    // The path that draws the tools over the picture; while none exists, a stand-in that stores
    // nothing.
    IRenderPath& RenderPath() const { return m_pRenderPath ? *m_pRenderPath : InactiveRenderPath(); }
    // The same path for the live video pump, which writes the camera's clock into it; null while
    // none exists.
    std::shared_ptr<IRenderPath> SharedRenderPath() const { return m_pRenderPath; }
    bool IsVideoRunning() const { return m_bVideoRunning; }
    bool IsAudioRunning() const { return m_bAudioRunning; }

    bool m_bFullScreen = false;  // written by the player's full-screen command

private:
    HRESULT InstallAllocator9(IBaseFilter& renderer, HWND videoWindow);
    HRESULT BuildVideoRenderer9();
    HRESULT BuildVideoRenderer7();
    // Whichever presenter there was goes with it.
    void ReleaseVideoRenderer();

    const HWND m_hControlWnd;
    HWND m_hVideoWnd = nullptr;

    std::unique_ptr<CGraphCtrl> m_pVideoGraph;
    std::unique_ptr<CGraphCtrl> m_pAudioGraph;
    ComPtr<CFilterNetReceiver> m_pVideoReceiver;
    ComPtr<CFilterH264Decoder> m_pDecoder;
    std::unique_ptr<CFilterCtrl> m_pVideoRenderer;
    // At most one of the two presenters, whose path alone is active.
    ComPtr<CAllocator> m_pAllocator9;
    ComPtr<CAllocator7> m_pAllocator7;
    // The region and OSD models of the VMR9 path, as long as the graph lives: each build wires them
    // to its decoder and presenter, so that what the page drew and placed outlives a new stream.
    const std::shared_ptr<CRenderPath9> m_pRenderPath9;
    // The VMR7 presenter of the last build, kept until the next one takes over its regions and OSD.
    ComPtr<CAllocator7> m_pRetiredAllocator7;
    // The path of the presenter that the last build installed; null between builds. Shared with the
    // live video pump, which writes the camera's clock into it.
    std::shared_ptr<IRenderPath> m_pRenderPath;

    ComPtr<CFilterNetReceiver> m_pAudioReceiver;
    ComPtr<IBaseFilter> m_audioDecoders[6];  // in the order of AudioDecoderKinds()
    std::unique_ptr<CFilterCtrl> m_pAudioRenderer;

    bool m_bVideoRunning = false;
    bool m_bAudioRunning = false;
    VideoFormatInfo m_videoFormat;
    AudioFormatInfo m_audioFormat{.codec = AUDIO_CODEC_G711A, .waveHeader = true};
    bool m_bVideoFormatChanged = false;
    bool m_bAudioFormatChanged = false;

    std::vector<uint8_t> m_snapshot;  // 32-bit BGRA, top row first
    int m_nSnapshotWidth = 0;
    int m_nSnapshotHeight = 0;
};

// The index of GDI+'s JPEG encoder, whose identifier goes to *clsid; -1 when there is none. Call
// while GDI+ runs.
int GetJpegEncoderClsid(CLSID* clsid);
