#include "media/graphs/speak_graph.h"

#include <mmreg.h>

#include <cwchar>

#include "media/filters/audio_codec_filters.h"
#include "platform/dshow/media_type.h"

namespace {

// A whole number of the audio system's 10 ms periods. A capture device that fills one buffer at a
// time drops the rest of the period in which a buffer ends, so that buffers of 512 samples (64 ms at
// 8,000 Hz) lost every tenth millisecond. The encoder gathers its frames of 512 samples itself.
constexpr long kCaptureBufferCount = 10;
constexpr long kCaptureBufferMs = 40;

class MixerHandle {
public:
    explicit MixerHandle(UINT id) : m_opened(mixerOpen(&m_mixer, id, 0, 0, MIXER_OBJECTF_MIXER)) {}
    MixerHandle(const MixerHandle&) = delete;
    MixerHandle& operator=(const MixerHandle&) = delete;
    ~MixerHandle() {
        if (IsOpen()) mixerClose(m_mixer);
    }

    bool IsOpen() const { return m_opened == MMSYSERR_NOERROR; }
    HMIXEROBJ Object() const { return reinterpret_cast<HMIXEROBJ>(m_mixer); }

private:
    HMIXER m_mixer = nullptr;
    MMRESULT m_opened;
};

bool GetLine(const MixerHandle& mixer, MIXERLINEW& line, DWORD destination, DWORD source, DWORD what) {
    line = MIXERLINEW{.cbStruct = sizeof line, .dwDestination = destination, .dwSource = source};
    return mixerGetLineInfoW(mixer.Object(), &line, MIXER_OBJECTF_HMIXER | what) == MMSYSERR_NOERROR;
}

// The microphone among the sources of a recording destination.
bool FindMicrophoneSource(const MixerHandle& mixer, DWORD destination, wchar_t (&name)[256]) {
    MIXERLINEW line;
    if (!GetLine(mixer, line, destination, 0, MIXER_GETLINEINFOF_DESTINATION) ||
        line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
        return false;
    }
    const DWORD sources = line.cConnections;
    for (DWORD source = 0; source < sources; ++source) {
        if (GetLine(mixer, line, destination, source, MIXER_GETLINEINFOF_SOURCE) &&
            line.dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) {
            wcsncpy(name, line.szName, std::size(name) - 1);
            name[std::size(name) - 1] = L'\0';
            return true;
        }
    }
    return false;
}

}  // namespace

// Every mixer is asked, each up to its first destination once a line was found, and the last line
// found names the microphone.
BOOL FindMicrophoneLineName(wchar_t (&name)[256]) {
    const UINT mixers = mixerGetNumDevs();
    bool found = false;
    for (UINT id = 0; id < mixers; ++id) {
        const MixerHandle mixer(id);
        if (!mixer.IsOpen()) return FALSE;
        MIXERCAPSW caps{};
        if (mixerGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return FALSE;
        for (DWORD destination = 0; destination < caps.cDestinations; ++destination) {
            if (FindMicrophoneSource(mixer, destination, name)) found = true;
            if (found) break;
        }
    }
    return found ? TRUE : FALSE;
}

HRESULT CSpeakGraph::CreateGraph() {
    if (m_pGraph) return S_OK;
    m_pGraph = CGraphCtrl::Create();
    return m_pGraph ? S_OK : E_FAIL;
}

// A device that refuses the format fails: the encoders would take its samples for the ones they
// were made for.
HRESULT CSpeakGraph::ConfigureCapturePin(IPin& output) const {
    HRESULT result = S_OK;
    if (const auto config = Query<IAMStreamConfig>(&output)) {
        MediaTypePtr type;
        result = config->GetFormat(type.Put());
        if (SUCCEEDED(result) && (!type || !type->pbFormat || type->cbFormat < sizeof(WAVEFORMATEX))) {
            result = VFW_E_INVALIDMEDIATYPE;
        }
        if (FAILED(result)) return result;
        auto& format = *reinterpret_cast<WAVEFORMATEX*>(type->pbFormat);
        format.nChannels = static_cast<WORD>(m_nChannels);
        format.nSamplesPerSec = static_cast<DWORD>(m_nSampleRate);
        format.wBitsPerSample = static_cast<WORD>(m_nBitsPerSample);
        format.nBlockAlign = static_cast<WORD>(m_nChannels * m_nBitsPerSample / 8);
        format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
        if (result = config->SetFormat(type.Get()); FAILED(result)) return result;
    }
    if (const auto negotiation = Query<IAMBufferNegotiation>(&output)) {
        const long blockSize = m_nChannels * m_nBitsPerSample / 8;
        ALLOCATOR_PROPERTIES buffers = {.cBuffers = kCaptureBufferCount,
                                        .cbBuffer = m_nSampleRate * kCaptureBufferMs / 1000 * blockSize,
                                        .cbAlign = blockSize,
                                        .cbPrefix = 0};
        result = negotiation->SuggestAllocatorProperties(&buffers);
    }
    return result;
}

// A device without inputs, as some drivers make it, has no line to enable: it captures all the
// same.
HRESULT CSpeakGraph::EnableMicrophoneLine(IBaseFilter& device) {
    if (!FindUnconnectedPin(device, PINDIR_INPUT)) return S_OK;
    wchar_t line[256] = {};
    FindMicrophoneLineName(line);
    const auto input = FindInputPinByName(device, line);
    if (!input) return E_FAIL;
    // MinGW's header gives this interface no identifier for __uuidof.
    ComPtr<IAMAudioInputMixer> mixer;
    if (const HRESULT result = input->QueryInterface(IID_IAMAudioInputMixer, mixer.PutVoid()); FAILED(result))
        return result;
    return mixer->put_Enable(TRUE);
}

HRESULT CSpeakGraph::PrepareCaptureDevice(IBaseFilter& device) const {
    const auto output = FindUnconnectedPin(device, PINDIR_OUTPUT);
    if (!output) return E_FAIL;
    const HRESULT result = ConfigureCapturePin(*output);
    if (FAILED(result)) return result;
    if (const HRESULT enabled = EnableMicrophoneLine(device); FAILED(enabled)) return enabled;
    return result;
}

HRESULT CSpeakGraph::AddFilter(const ComPtr<IBaseFilter>& filter, const wchar_t* name) {
    return filter ? m_pGraph->AddFilter(filter.Get(), name) : E_POINTER;
}

HRESULT CSpeakGraph::BuildGraph() {
    if (!m_pGraph) return 1;
    HRESULT result = S_OK;
    if (!m_pCaptureDevice) {
        // Without a device the rest is still added, and the result tells of the missing device.
        m_pCaptureDevice = std::make_unique<CEnumFilterCtrl>(*m_pGraph);
        result = m_pCaptureDevice->AddToGraph();
        if (result == S_OK) {
            result = PrepareCaptureDevice(*m_pCaptureDevice->Filter());
            if (FAILED(result)) return result;
        }
    }
    for (const AudioEncoderKind& kind : AudioEncoderKinds()) {
        ComPtr<IBaseFilter>& slot = kind.codec == AUDIO_CODEC_G711A ? m_pAlawEncoder : m_pMulawEncoder;
        if (slot) continue;
        slot = CreateAudioEncoder(kind);
        result |= AddFilter(slot, kind.name);
    }
    if (!m_pSender) {
        m_pSender = MakeCom<CFilterNetSender>();
        m_pSender->SetVideoFlag(false);
        result |= m_pGraph->AddFilter(m_pSender.Get(), L"Audio Sender");
    }
    return result;
}

IBaseFilter* CSpeakGraph::EncoderFor(AudioCodecType codec) const {
    switch (codec) {
    case AUDIO_CODEC_G711A: return m_pAlawEncoder.Get();
    case AUDIO_CODEC_G711U: return m_pMulawEncoder.Get();
    default: return m_pSpareEncoder.Get();
    }
}

HRESULT CSpeakGraph::ConnectGraph() {
    IBaseFilter* device = m_pCaptureDevice ? m_pCaptureDevice->Filter() : nullptr;
    if (m_nCodec == AUDIO_CODEC_PCM) {
        if (!m_pGraph || !device || !m_pSender) return 1;
        return m_pGraph->ConnectFilters(device, m_pSender.Get());
    }
    if (m_nCodec != AUDIO_CODEC_G711A && m_nCodec != AUDIO_CODEC_G711U && m_nCodec != AUDIO_CODEC_MPEG)
        return 0;
    IBaseFilter* encoder = EncoderFor(m_nCodec);
    if (!m_pGraph || !device || !encoder) return 1;
    const HRESULT result = m_pGraph->ConnectFilters(device, encoder);
    if (!m_pSender) return 1;
    return result | m_pGraph->ConnectFilters(encoder, m_pSender.Get());
}

HRESULT CSpeakGraph::RunGraph() { return m_pGraph ? m_pGraph->RunGraph() : E_FAIL; }

void CSpeakGraph::ReleaseFilters() {
    m_pCaptureDevice.reset();
    m_pSpareEncoder.Reset();
    m_pAlawEncoder.Reset();
    m_pMulawEncoder.Reset();
    m_pSender.Reset();
}

void CSpeakGraph::ReleaseGraph() {
    if (m_pGraph) {
        m_pGraph->StopGraph();
        m_pGraph->RemoveAllFilters();
        // Nobody reads the talk graph's events, and the manager outlives this build.
        m_pGraph->HandleGraphEvent();
    }
    ReleaseFilters();
}
