#include "media/graphs/preview_graph.h"

#include "media/filters/audio_codec_filters.h"
#include "media/render/render_path7.h"
#include "media/render/render_path9.h"
#include "platform/diagnostics.h"

namespace {

// Hundredths of a decibel for the player's levels 0 to 100. The two bumps (17 and 67) are part of
// the curve that pages were tuned on.
constexpr long kVolumeTable[101] = {
    -10000, -6418, -6147, -6000, -5892, -4826, -4647, -4540, -4477, -4162, -3876, -3614, -3500, -3492, -3374,
    -3261,  -3100, -3153, -3048, -2947, -2849, -2755, -2700, -2663, -2575, -2520, -2489, -2406, -2325, -2280,
    -2246,  -2170, -2095, -2050, -2023, -1952, -1900, -1884, -1834, -1820, -1800, -1780, -1757, -1695, -1636,
    -1579,  -1521, -1500, -1464, -1436, -1420, -1408, -1353, -1299, -1246, -1195, -1144, -1096, -1060, -1049,
    -1020,  -1003, -957,  -912,  -868,  -800,  -774,  -784,  -760,  -744,  -705,  -667,  -630,  -610,  -594,
    -570,   -558,  -525,  -493,  -462,  -432,  -403,  -375,  -348,  -322,  -297,  -285,  -273,  -250,  -228,
    -207,   -187,  -176,  -168,  -150,  -102,  -75,   -19,   -10,   0,     0};

constexpr wchar_t kVmr9Missing[] = L"请更新显卡驱动.\r\n\r\n\r\n显示可能异常.";
constexpr wchar_t kVmr9Caption[] = L"Video Mixing Renderer (VMR9) capabilities are required";
constexpr wchar_t kVmr7Missing[] = L"无法预览\r\n\r\n";
constexpr wchar_t kVmr7Caption[] = L"Video Mixing Renderer (VMR7) capabilities are required";

bool IsVideoCodec(VideoCodecType codec) { return codec == VIDEO_CODEC_H264 || codec == VIDEO_CODEC_H265; }

bool CheckVMR9Available() {
    ComPtr<IBaseFilter> probe;
    if (SUCCEEDED(probe.Create(CLSID_VideoMixingRenderer9, CLSCTX_INPROC))) return true;
    MessageBoxW(nullptr, kVmr9Missing, kVmr9Caption, MB_OK);
    return false;
}

void ShowGraphError(HRESULT result) {
    if (SUCCEEDED(result)) return;
    if (result == E_NOINTERFACE) {
        MessageBoxW(nullptr, kVmr9Missing, kVmr9Caption, MB_OK);
        return;
    }
    wchar_t text[160] = {};
    if (AMGetErrorTextW(result, text, std::size(text)) == 0) {
        _snwprintf(text, std::size(text), L"Unknown Error: 0x%2lx", static_cast<unsigned long>(result));
    }
    MessageBoxW(nullptr, text, L"Error!", MB_ICONERROR);
}

// Makes a graph wrapper in the slot unless one is there.
HRESULT CreateGraph(std::unique_ptr<CGraphCtrl>& graph) {
    if (!graph) graph = CGraphCtrl::Create();
    return graph ? S_OK : E_FAIL;
}

}  // namespace

CPreviewGraph::CPreviewGraph(HWND controlWindow)
    : m_hControlWnd(controlWindow), m_pRenderPath9(std::make_shared<CRenderPath9>(controlWindow)) {}

CPreviewGraph::~CPreviewGraph() {
    StopVideoGraph();
    StopAudioGraph();
    ReleaseVideoFilters();
    ReleaseAudioFilters();
    ReleaseGraphs();
}

// ---- The video graph ----

void CPreviewGraph::SetVideoFormat(const VideoFormatInfo* format) {
    m_bVideoFormatChanged = format && *format != m_videoFormat;
    if (m_bVideoFormatChanged) m_videoFormat = *format;
}

HRESULT CPreviewGraph::CreateVideoGraph() {
    if (m_pVideoGraph) return S_OK;
    if (FAILED(CreateGraph(m_pVideoGraph))) return E_FAIL;
    // A graph rebuilt in full screen finds the video window on the desktop, and must leave from there.
    m_pVideoGraph->m_bFullScreen = m_bFullScreen;
    if (m_videoFormat.IsKnown()) {
        m_pVideoGraph->m_nVideoWidth = m_videoFormat.width;
        m_pVideoGraph->m_nVideoHeight = m_videoFormat.height;
    }
    return S_OK;
}

void CPreviewGraph::ReleaseVideoGraph() { m_pVideoGraph.reset(); }

HRESULT CPreviewGraph::SetVideoWindow(HWND controlWindow, HWND videoWindow) {
    if (!m_pVideoGraph) return 1;
    m_hVideoWnd = videoWindow;
    m_pVideoGraph->SetVideoWindow(controlWindow, videoWindow);
    return S_OK;
}

void CPreviewGraph::SetVideoZoom(double factor) {
    if (m_pVideoGraph && factor >= 1.0 && factor <= 4.0) m_pVideoGraph->m_dZoom = factor;
}

HRESULT CPreviewGraph::BuildVideoGraph() {
    if (!m_pVideoGraph) return 1;
    HRESULT result = S_OK;
    if (!m_pVideoReceiver) {
        m_pVideoReceiver = MakeCom<CFilterNetReceiver>();
        result |= m_pVideoGraph->AddFilter(m_pVideoReceiver.Get(), L"Video Receiver");
    }
    if (!m_pDecoder && IsVideoCodec(m_videoFormat.codec)) {
        m_pDecoder = MakeCom<CFilterH264Decoder>(m_videoFormat.codec);
        result |= m_pVideoGraph->AddFilter(m_pDecoder.Get(), L"H264 Decoder");
    }
    if (m_pVideoRenderer) return result;
    // Each attempt tells the page of its own failure once; the second renderer is the last resort.
    if (BuildVideoRenderer9() == S_OK) return result;
    return result | BuildVideoRenderer7();
}

HRESULT CPreviewGraph::BuildVideoRenderer9() {
    if (!CheckVMR9Available()) return E_FAIL;
    Diagnostic("Now is VMR9 Filter!!!\n");
    m_pVideoRenderer =
        std::make_unique<CFilterCtrl>(*m_pVideoGraph, CLSID_VideoMixingRenderer9, L"Video Renderer");
    HRESULT result = m_pVideoRenderer->CreateInstance();
    ComPtr<IVMRFilterConfig9> config;
    if (result == S_OK) result = config.QueryFrom(m_pVideoRenderer->Filter());
    if (SUCCEEDED(result)) result = config->SetRenderingMode(VMR9Mode_Renderless);
    if (SUCCEEDED(result)) result = config->SetNumberOfStreams(2);
    if (SUCCEEDED(result)) result = InstallAllocator9(*m_pVideoRenderer->Filter(), m_hVideoWnd);
    if (SUCCEEDED(result))
        result = m_pVideoGraph->AddFilter(m_pVideoRenderer->Filter(), L"Video Mixing Renderer 9");
    if (result == S_OK) {
        if (m_pDecoder) m_pDecoder->SetRgbOutput(false);
        m_pRenderPath9->Attach(m_pDecoder, m_pAllocator9, m_videoFormat.width, m_videoFormat.height);
        m_pRenderPath = m_pRenderPath9;
        return result;
    }
    ReleaseVideoRenderer();
    if (result != 1) ShowGraphError(result);
    return FAILED(result) ? result : E_FAIL;
}

// Our presenter draws the overlays itself, so the decoder sends plain RGB pictures.
HRESULT CPreviewGraph::BuildVideoRenderer7() {
    m_pVideoRenderer =
        std::make_unique<CFilterCtrl>(*m_pVideoGraph, CLSID_VideoRendererDefault, L"Video Renderer");
    HRESULT result = m_pVideoRenderer->CreateInstance();
    ComPtr<IVMRFilterConfig> config;
    if (result == S_OK) result = config.QueryFrom(m_pVideoRenderer->Filter());
    if (SUCCEEDED(result)) result = config->SetRenderingMode(VMRMode_Renderless);
    if (SUCCEEDED(result))
        result = CAllocator7::Install(m_pVideoRenderer->Filter(), m_hVideoWnd, m_pAllocator7);
    if (SUCCEEDED(result))
        result = m_pVideoGraph->AddFilter(m_pVideoRenderer->Filter(), L"Video Mixing Renderer 7");
    if (result == S_OK) {
        if (m_pDecoder) m_pDecoder->SetRgbOutput(true);
        // What the page drew and placed goes over to the new presenter, at the new size.
        m_pAllocator7->SetVideoSize(m_videoFormat.width, m_videoFormat.height);
        if (m_pRetiredAllocator7) m_pAllocator7->TakeOverFrom(*m_pRetiredAllocator7);
        m_pRetiredAllocator7.Reset();
        m_pRenderPath = std::make_shared<CRenderPath7>(m_pAllocator7);
        return result;
    }
    ReleaseVideoRenderer();
    MessageBoxW(nullptr, kVmr7Missing, kVmr7Caption, MB_OK);
    return FAILED(result) ? result : E_FAIL;
}

void CPreviewGraph::ReleaseVideoRenderer() {
    // A presenter that failed to take over leaves the one that still holds the page's state.
    if (m_pAllocator7) m_pAllocator7->Detach();
    if (!m_pRetiredAllocator7) m_pRetiredAllocator7 = std::move(m_pAllocator7);
    m_pAllocator7.Reset();
    m_pAllocator9.Reset();
    m_pVideoRenderer.reset();
}

HRESULT CPreviewGraph::InstallAllocator9(IBaseFilter& renderer, HWND videoWindow) {
    m_pAllocator9.Reset();
    return CAllocator::Install(&renderer, videoWindow, m_pAllocator9);
}

HRESULT CPreviewGraph::ConnectVideoGraph() {
    if (!IsVideoCodec(m_videoFormat.codec) || !m_pVideoGraph || !m_pVideoReceiver || !m_pDecoder) return 1;
    m_pVideoReceiver->SetVideoFlag(true);
    m_pVideoReceiver->Pin().m_nWidth = m_videoFormat.width;
    m_pVideoReceiver->Pin().m_nHeight = m_videoFormat.height;
    m_pVideoReceiver->SetVideoCodec(m_videoFormat.codec);
    const HRESULT result = m_pVideoGraph->ConnectFilters(m_pVideoReceiver.Get(), m_pDecoder.Get());
    if (!m_pVideoRenderer) return 1;
    return result | m_pVideoGraph->ConnectFilters(m_pDecoder.Get(), m_pVideoRenderer->Filter());
}

void CPreviewGraph::ReleaseVideoFilters() {
    if (m_pRenderPath) m_pRenderPath->Detach();
    m_pRenderPath.reset();
    ReleaseVideoRenderer();
    m_pDecoder.Reset();
    m_pVideoReceiver.Reset();
}

HRESULT CPreviewGraph::RunVideoGraph() {
    if (!m_pVideoGraph) return S_OK;
    const HRESULT result = m_pVideoGraph->RunGraph();
    if (FAILED(result)) return result;
    m_bVideoRunning = true;
    PostToWindow(m_hControlWnd, WM_PLAYER_STREAM_STATUS, STREAM_RUNNING);
    return result == S_FALSE ? 1 : result;
}

HRESULT CPreviewGraph::StopVideoGraph() {
    if (!m_pVideoGraph) return S_OK;
    const HRESULT result = m_pVideoGraph->StopGraph();
    if (FAILED(result)) return result;
    m_bVideoRunning = false;
    m_pVideoGraph->SetRendererSize(0, 0);
    PostToWindow(m_hControlWnd, WM_PLAYER_STREAM_STATUS, STREAM_STOPPED);
    return result;
}

ComPtr<CAllocator> CPreviewGraph::Allocator9() const { return m_pAllocator9; }

// ---- The audio graph ----

void CPreviewGraph::SetAudioFormat(const AudioFormatInfo* format) {
    m_bAudioFormatChanged = format && !format->SameCoding(m_audioFormat);
    if (m_bAudioFormatChanged) m_audioFormat = *format;
}

HRESULT CPreviewGraph::CreateAudioGraph() { return CreateGraph(m_pAudioGraph); }

void CPreviewGraph::ReleaseAudioGraph() { m_pAudioGraph.reset(); }

HRESULT CPreviewGraph::BuildAudioGraph() {
    if (!m_pAudioGraph) return 1;
    HRESULT result = S_OK;
    if (!m_pAudioReceiver) {
        m_pAudioReceiver = MakeCom<CFilterNetReceiver>();
        m_pAudioReceiver->SetVideoFlag(false);
        m_pAudioReceiver->Pin().SetAudioFormat(m_audioFormat);
        m_pAudioReceiver->SetAudioKind(RECEIVER_AUDIO_PCM);
        result |= m_pAudioGraph->AddFilter(m_pAudioReceiver.Get(), L"Audio Receiver");
    }
    const auto kinds = AudioDecoderKinds();
    for (size_t i = 0; i < kinds.size() && i < std::size(m_audioDecoders); ++i) {
        if (m_audioDecoders[i]) continue;
        m_audioDecoders[i] = CreateAudioDecoder(kinds[i], m_audioFormat);
        result |= m_pAudioGraph->AddFilter(m_audioDecoders[i].Get(), kinds[i].name);
    }
    if (!m_pAudioRenderer) {
        m_pAudioRenderer =
            std::make_unique<CFilterCtrl>(*m_pAudioGraph, CLSID_DSoundRender, L"Audio Renderer");
        result |= m_pAudioRenderer->AddToGraph();
    }
    return result;
}

// The decoder for the stream's codec; MPEG audio and PCM have none in this graph.
HRESULT CPreviewGraph::ConnectAudioGraph() {
    if (!m_pAudioGraph || !m_pAudioReceiver || !m_pAudioRenderer) return 1;
    const auto kinds = AudioDecoderKinds();
    for (size_t i = 0; i < kinds.size() && i < std::size(m_audioDecoders); ++i) {
        if (kinds[i].codec != m_audioFormat.codec || m_audioFormat.codec == AUDIO_CODEC_MPEG) continue;
        if (!m_audioDecoders[i]) return 1;
        return m_pAudioGraph->ConnectFilters(m_pAudioReceiver.Get(), m_audioDecoders[i].Get()) |
               m_pAudioGraph->ConnectFilters(m_audioDecoders[i].Get(), m_pAudioRenderer->Filter());
    }
    return S_OK;
}

void CPreviewGraph::ReleaseAudioFilters() {
    m_pAudioRenderer.reset();
    for (auto& decoder : m_audioDecoders) decoder.Reset();
    m_pAudioReceiver.Reset();
}

HRESULT CPreviewGraph::RunAudioGraph() {
    if (!m_pAudioGraph) return S_OK;
    const HRESULT result = m_pAudioGraph->RunGraph();
    if (SUCCEEDED(result)) m_bAudioRunning = true;
    return result == S_FALSE ? 1 : result;
}

HRESULT CPreviewGraph::StopAudioGraph() {
    if (!m_pAudioGraph) return S_OK;
    const HRESULT result = m_pAudioGraph->StopGraph();
    if (SUCCEEDED(result)) m_bAudioRunning = false;
    return result;
}

int CPreviewGraph::SetVolume(unsigned level) {
    if (!m_pAudioGraph || level > 100) return 1;
    return m_pAudioGraph->SetVolume(kVolumeTable[level]) ? 0 : 1;
}

void CPreviewGraph::ReleaseGraphs() {
    m_pVideoGraph.reset();
    m_pAudioGraph.reset();
}
