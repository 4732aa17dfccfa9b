#include "media/filters/h264_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/media_types.h"

namespace {

constexpr DWORD kYv12 = MAKEFOURCC('Y', 'V', '1', '2');
// A single-step filler is short; anything longer is a frame to decode.
constexpr size_t kLongestStepFiller = 10;

Yv12Layout LayoutOf(const AM_MEDIA_TYPE& type) {
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info) return {};
    return {.stride = info->bmiHeader.biWidth, .rows = std::abs(info->bmiHeader.biHeight)};
}

void CopyTiming(IMediaSample& from, IMediaSample& to) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    if (SUCCEEDED(from.GetTime(&start, &stop))) {
        to.SetTime(&start, &stop);
    } else {
        to.SetTime(nullptr, nullptr);
    }
    to.SetDiscontinuity(from.IsDiscontinuity() == S_OK);
    to.SetSyncPoint(TRUE);
}

}  // namespace

CFilterH264Decoder::CFilterH264Decoder(VideoCodecType codec)
    : CTransformFilter(CLSID_FilterH264Decoder), m_codec(codec) {}

STDMETHODIMP CFilterH264Decoder::Pause() try {
    if (State() == State_Stopped) {
        CAutoLock lock(m_csFrame);
        const VIDEOINFOHEADER* input = VideoInfoOf(Input().CurrentMediaType());
        const int width = input ? input->bmiHeader.biWidth : 0;
        const int height = input ? std::abs(input->bmiHeader.biHeight) : 0;
        m_decoder.emplace(m_codec, width, height);
        // Wine's VMR9 never puts a media type on its samples.
        m_layout = LayoutOf(Output().CurrentMediaType());
    }
    return CTransformFilter::Pause();
} catch (...) {
    return E_OUTOFMEMORY;
}

void CFilterH264Decoder::EndPausedPlayback() {
    m_bPaused = false;
    m_bSingleFrame = false;
    CAutoLock lock(m_csLastPicture);
    m_bLastPictureValid = false;
    std::vector<uint8_t>().swap(m_lastPicture);
}

HRESULT CFilterH264Decoder::CheckInputType(const CMediaType& input) {
    const bool fits = input.majortype == MEDIATYPE_Video &&
                      (input.subtype == kSubtypeH264 || input.subtype == kSubtypeHevc);
    return fits ? S_OK : E_INVALIDARG;
}

std::optional<CMediaType> CFilterH264Decoder::GetMediaType(const CMediaType& input) {
    const VIDEOINFOHEADER* info = VideoInfoOf(input);
    if (!info) return {};
    CMediaType output(input);
    BITMAPINFOHEADER& header = VideoInfoOf(output)->bmiHeader;
    header.biSize = sizeof header;
    header.biPlanes = 1;
    header.biBitCount = 12;
    header.biCompression = kYv12;
    header.biClrImportant = 0;
    header.biSizeImage = GetBitmapSize(header);
    output.subtype = MEDIASUBTYPE_YV12;
    output.lSampleSize = header.biSizeImage;
    return output;
}

// Room enough for the renderer to ask for a wider stride.
BufferRequest CFilterH264Decoder::DecideBufferSize(const CMediaType& input) {
    const VIDEOINFOHEADER* info = VideoInfoOf(input);
    if (!info) return {1, 0};
    const int64_t bytes = int64_t{info->bmiHeader.biWidth} * std::abs(info->bmiHeader.biHeight) * 4;
    return {1, static_cast<long>(std::clamp<int64_t>(bytes, 0, LONG_MAX))};
}

HRESULT CFilterH264Decoder::Transform(IMediaSample& input) {
    CAutoLock lock(m_csFrame);
    const ByteSpan data = SampleData(input);
    if (const auto result = DeliverLastPicture(input, data.size())) return *result;
    // A filler carries no picture, and a decoder would take it for a damaged one.
    if (IsFillerSample(data)) return S_OK;

    const DecoderInput unit = ParseDecoderInput(data);
    if (!m_decoder || !m_decoder->Send(unit)) return E_FAIL;
    HRESULT result = unit.decodeOnly ? S_OK : E_FAIL;
    while (const PlanarPicture* picture = m_decoder->NextPicture()) {
        if (FAILED(result = DeliverPicture(*picture, input))) break;
    }
    return result;
}

void CFilterH264Decoder::OnFlushed() {
    CAutoLock lock(m_csFrame);
    if (m_decoder) m_decoder->Flush();
}

std::optional<HRESULT> CFilterH264Decoder::DeliverLastPicture(IMediaSample& input, size_t length) {
    const bool again = (m_bSingleFrame && length <= kLongestStepFiller) || m_bPaused;
    if (!again || !m_bLastPictureValid) return {};
    const auto output = Output().GetDeliveryBuffer();
    if (!output) return VFW_E_NOT_COMMITTED;
    {
        CAutoLock last(m_csLastPicture);
        const std::span<uint8_t> buffer = SampleBuffer(*output);
        if (m_lastPicture.empty() || m_lastPicture.size() > buffer.size()) return {};
        std::ranges::copy(m_lastPicture, buffer.begin());
        output->SetActualDataLength(static_cast<long>(m_lastPicture.size()));
    }
    CopyTiming(input, *output);
    return Output().Deliver(*output);
}

HRESULT CFilterH264Decoder::DeliverPicture(const PlanarPicture& picture, IMediaSample& input) {
    const auto output = Output().GetDeliveryBuffer();
    if (!output) return VFW_E_NOT_COMMITTED;
    FollowAnnouncedLayout(*output);
    const std::span<uint8_t> buffer = SampleBuffer(*output);
    // A layout that the buffer cannot hold would leave part of the picture unwritten on the screen.
    const auto planes = m_layout.PlanesIn(buffer);
    if (!planes) return E_FAIL;
    CopyToYv12(picture, *planes);
    DrawOverlays(*planes);
    output->SetActualDataLength(static_cast<long>(m_layout.Bytes()));
    CopyTiming(input, *output);
    if (m_bPaused || m_bSingleFrame) KeepLastPicture(buffer.first(m_layout.Bytes()));
    return Output().Deliver(*output);
}

void CFilterH264Decoder::FollowAnnouncedLayout(IMediaSample& output) {
    MediaTypePtr announced;
    if (output.GetMediaType(announced.Put()) != S_OK || !announced) return;
    if (const Yv12Layout layout = LayoutOf(*announced.Get()); layout.stride > 0) m_layout = layout;
}

void CFilterH264Decoder::KeepLastPicture(std::span<const uint8_t> bytes) {
    CAutoLock lock(m_csLastPicture);
    m_lastPicture.assign(bytes.begin(), bytes.end());
    m_bLastPictureValid = true;
}
