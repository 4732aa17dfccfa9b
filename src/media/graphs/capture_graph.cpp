#include "media/graphs/capture_graph.h"

#include "platform/diagnostics.h"

namespace {

bool HasNalUnits(VideoCodecType codec) { return codec == VIDEO_CODEC_H264 || codec == VIDEO_CODEC_H265; }

bool EncoderTakes(AudioCodecType codec) {
    switch (codec) {
    case AUDIO_CODEC_MPEG:
    case AUDIO_CODEC_AAC:
    case AUDIO_CODEC_G711A:
    case AUDIO_CODEC_G711U:
    case AUDIO_CODEC_IMA_ADPCM:
    case AUDIO_CODEC_G726: return true;
    default: return false;
    }
}

}  // namespace

CCaptureGraph::~CCaptureGraph() { ReleaseGraph(); }

HRESULT CCaptureGraph::CreateGraph() {
    if (m_pGraph) return S_OK;
    m_pGraph = CGraphCtrl::Create();
    return m_pGraph ? S_OK : E_FAIL;
}

HRESULT CCaptureGraph::BuildGraph(const wchar_t* path) {
    if (!m_pGraph) return 1;
    HRESULT result = S_OK;
    if (m_bWantVideo && !m_pVideoReceiver) {
        m_pVideoReceiver = MakeCom<CFilterBufReceiver>();
        m_pVideoReceiver->SetVideoFlag(true);
        m_pVideoReceiver->Pin().m_nWidth = m_videoFormat.width;
        m_pVideoReceiver->Pin().m_nHeight = m_videoFormat.height;
        m_pVideoReceiver->SetVideoCodec(m_videoFormat.codec);
        result |= m_pGraph->AddFilter(m_pVideoReceiver.Get(), L"Video Receiver");
    } else {
        m_pVideoReceiver.Reset();
    }
    if (m_bWantAudio && !m_pAudioReceiver) {
        m_pAudioReceiver = MakeCom<CFilterBufReceiver>();
        m_pAudioReceiver->SetVideoFlag(false);
        m_pAudioReceiver->Pin().SetAudioFormat(m_audioFormat);
        m_pAudioReceiver->SetAudioCodec(m_audioFormat.codec);
        result |= m_pGraph->AddFilter(m_pAudioReceiver.Get(), L"Audio Receiver");
    } else {
        m_pAudioReceiver.Reset();
    }
    if (!m_pVideoReceiver && !m_pAudioReceiver) return 1;
    if (m_pEncoder) return result;

    m_pEncoder = MakeCom<CFilterMP4Encoder>();
    m_pEncoder->VideoPin().m_nRole = MP4_PIN_VIDEO;
    m_pEncoder->AudioPin().m_nRole = MP4_PIN_AUDIO;
    m_pEncoder->SetNotifyWindow(m_hNotifyWnd);
    m_pEncoder->SetVideoFormat(m_videoFormat.width, m_videoFormat.height, m_videoFormat.codec);
    m_pEncoder->SetAudioFormat(&m_audioFormat);
    result |= m_pGraph->AddFilter(m_pEncoder.Get(), L"MP4 Encoder");
    if (path) m_pEncoder->SetFileName(path);
    return result;
}

HRESULT CCaptureGraph::ConnectGraph() {
    if (!m_pGraph || (!m_pVideoReceiver && !m_pAudioReceiver)) return E_FAIL;
    HRESULT result = E_FAIL;
    if (m_pVideoReceiver) {
        if (m_videoFormat.codec == VIDEO_CODEC_MJPEG) {
            // Motion-JPEG went into AVI files, whose filters this system does not have.
            Diagnostic("Connect source filter and AVI mux Failed\n");
            return 1;
        }
        if (HasNalUnits(m_videoFormat.codec) && m_pEncoder) {
            result = m_pGraph->ConnectFilters(m_pVideoReceiver.Get(), m_pEncoder.Get());
        }
    }
    if (m_pAudioReceiver) {
        // An MP4 file cannot carry the cameras' PCM.
        if (m_audioFormat.codec == AUDIO_CODEC_PCM) return 1;
        if (EncoderTakes(m_audioFormat.codec) && m_pEncoder) {
            result |= m_pGraph->ConnectFilters(m_pAudioReceiver.Get(), m_pEncoder.Get());
        }
    }
    return result;
}

HRESULT CCaptureGraph::RunGraph() { return m_pGraph ? m_pGraph->RunGraph() : E_FAIL; }

void CCaptureGraph::ReleaseFilters() {
    m_pVideoReceiver.Reset();
    m_pAudioReceiver.Reset();
    m_pEncoder.Reset();
}

void CCaptureGraph::ReleaseGraph() {
    if (m_pGraph && m_pEncoder) {
        m_pEncoder->m_nElapsedMs = 0;
        m_pGraph->StopGraph();
    }
    if (m_pGraph) {
        m_pGraph->RemoveAllFilters();
        // Nobody reads the record graph's events, and the manager outlives this file.
        m_pGraph->HandleGraphEvent();
    }
    ReleaseFilters();
}
