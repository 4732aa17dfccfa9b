#include "media/filters/h264_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/media_types.h"
#include "media/overlay/text_slots.h"
#include "platform/diagnostics.h"
#include "vkcamera/messages.h"

namespace {

constexpr DWORD kYv12 = MAKEFOURCC('Y', 'V', '1', '2');
// A single-step filler is short; anything longer is a frame to decode.
constexpr size_t kLongestStepFiller = 10;
// How long a snapshot waits for the streaming thread to deliver a picture.
constexpr DWORD kSnapshotWaitMs = 1220;
constexpr int kOSDFontWeight = 400;

Yv12Layout LayoutOf(const AM_MEDIA_TYPE& type) {
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info) return {};
    return {.stride = info->bmiHeader.biWidth, .rows = std::abs(info->bmiHeader.biHeight)};
}

// A renderer may ask for a wider row, and for the top row first with a negative height.
RgbLayout RgbLayoutOf(const AM_MEDIA_TYPE& type, int pictureWidth) {
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info || info->bmiHeader.biWidth <= 0) return {};
    const int rowPixels = static_cast<int>(std::min<int64_t>(info->bmiHeader.biWidth, INT_MAX / 4));
    return {.width = pictureWidth > 0 ? std::min(pictureWidth, rowPixels) : rowPixels,
            .stride = rowPixels * 4,
            .rows = static_cast<int>(std::abs(info->bmiHeader.biHeight)),
            .bottomUp = info->bmiHeader.biHeight > 0};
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

// Copies the rows that the picture has; a copy outlives the decoder's own frame.
bool CopyPicture(const PlanarPicture& picture, AVFrame& frame) {
    av_frame_unref(&frame);
    frame.format = AV_PIX_FMT_YUVJ420P;
    frame.width = picture.width;
    frame.height = picture.height;
    if (av_frame_get_buffer(&frame, 0) < 0) return false;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? picture.height : (picture.height + 1) / 2;
        const int bytes =
            std::min(plane == 0 ? picture.width : (picture.width + 1) / 2, picture.lineSizes[plane]);
        for (int row = 0; row < rows; ++row) {
            std::copy_n(picture.planes[plane] + ptrdiff_t{row} * picture.lineSizes[plane], bytes,
                        frame.data[plane] + ptrdiff_t{row} * frame.linesize[plane]);
        }
    }
    return true;
}

}  // namespace

CFilterH264Decoder::CFilterH264Decoder(VideoCodecType codec)
    : CTransformFilter(CLSID_FilterH264Decoder),
      m_codec(codec),
      m_lastPicture(av_frame_alloc()),
      m_snapshotFrame(av_frame_alloc()) {}

STDMETHODIMP CFilterH264Decoder::Pause() try {
    if (State() == State_Stopped) {
        CAutoLock lock(m_csFrame);
        const VIDEOINFOHEADER* input = VideoInfoOf(Input().CurrentMediaType());
        const int width = input ? input->bmiHeader.biWidth : 0;
        const int height = input ? std::abs(input->bmiHeader.biHeight) : 0;
        // A new decoder would show nothing until the next key picture.
        const bool goesOn = m_bContinue.exchange(false) && m_decoder && m_decoder->IsOpen() &&
                            width == m_nInWidth && height == m_nInHeight;
        if (!goesOn) m_decoder.emplace(m_codec, width, height);
        m_nInWidth = width;
        m_nInHeight = height;
        // Wine's VMR9 never puts a media type on its samples.
        m_layout = LayoutOf(Output().CurrentMediaType());
        m_rgbLayout = RgbLayoutOf(Output().CurrentMediaType(), width);
    }
    return CTransformFilter::Pause();
} catch (...) {
    return E_OUTOFMEMORY;
}

void CFilterH264Decoder::EndPausedPlayback() {
    CAutoLock lock(m_csLastPicture);
    m_bPaused = false;
    m_bSingleFrame = false;
    m_bLastPictureValid = false;
    if (m_lastPicture) av_frame_unref(m_lastPicture.Get());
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
    header.biClrImportant = 0;
    if (m_bRgbOutput) {
        // Bottom-up rows, as every renderer takes RGB.
        header.biHeight = std::abs(header.biHeight);
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        output.subtype = MEDIASUBTYPE_ARGB32;
    } else {
        header.biBitCount = 12;
        header.biCompression = kYv12;
        output.subtype = MEDIASUBTYPE_YV12;
    }
    header.biSizeImage = GetBitmapSize(header);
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
    if (const auto result = DeliverLastPicture(input, data.size())) {
        // A frame that comes while the picture is held is decoded all the same, though not shown:
        // those that follow refer to it.
        if (!IsFillerSample(data)) DecodeUnshown(data);
        return *result;
    }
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

void CFilterH264Decoder::DecodeUnshown(ByteSpan data) {
    if (!m_decoder || !m_decoder->Send(ParseDecoderInput(data))) return;
    while (m_decoder->NextPicture()) {
    }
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
    FollowAnnouncedLayout(*output);
    {
        CAutoLock last(m_csLastPicture);
        if (!m_lastPicture || !m_lastPicture.Get()->data[0]) return {};
        const PlanarPicture picture = PictureOf(*m_lastPicture.Get());
        const auto written = WritePicture(picture, SampleBuffer(*output));
        if (!written) return {};
        TakePendingSnapshot(picture);
        output->SetActualDataLength(static_cast<long>(*written));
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
    const auto written = WritePicture(picture, buffer);
    if (!written) return E_FAIL;
    TakePendingSnapshot(picture);
    output->SetActualDataLength(static_cast<long>(*written));
    CopyTiming(input, *output);
    // Kept before the renderer takes the sample, whose buffer may then be a surface of its own.
    const bool kept = KeepLastPicture(picture);
    const HRESULT result = Output().Deliver(*output);
    // A pause or a step asked while the picture waited for its time holds this picture, which is
    // the one on the screen; the decoder's frame still has it.
    if (!kept) KeepLastPicture(picture);
    return result;
}

std::optional<size_t> CFilterH264Decoder::WritePicture(const PlanarPicture& picture,
                                                       std::span<uint8_t> buffer) {
    if (m_bRgbOutput) {
        if (!m_rgbConverter.Convert(picture, m_rgbLayout, buffer)) return {};
        return m_rgbLayout.Bytes();
    }
    const auto planes = m_layout.PlanesIn(buffer);
    if (!planes) return {};
    CopyToYv12(picture, *planes);
    DrawOverlays(*planes);
    return m_layout.Bytes();
}

void CFilterH264Decoder::EditTables(const std::function<void(OverlayTables&)>& edit) {
    CAutoLock lock(m_csOverlay);
    edit(m_overlay);
}

// The texts are rendered here, on the window thread, so that a picture never waits for GDI.
void CFilterH264Decoder::SetLabels(std::span<const LabelRecord> labels, int height) {
    std::array<TextSlot, kLabelSlotCount> slots;
    int32_t weight = 0;
    EditTables([&](OverlayTables& tables) { weight = tables.widths.fontWeight; });
    int count = 0;
    for (const LabelRecord& label : labels.first(std::min(labels.size(), slots.size()))) {
        TextSlot& slot = slots[count++];
        slot.x = label.at.x;
        slot.y = label.at.y;
        RenderTextSlot(slot, label.text, height, weight);
    }
    EditTables([&](OverlayTables& tables) {
        tables.labels = std::move(slots);
        tables.labelCount = count;
    });
}

// Rendered before the tables are locked, as the labels are, so that a picture never waits for GDI;
// the clock's text comes from the live video pump.
void CFilterH264Decoder::SetText(int slot, std::wstring_view text, int height, Point at) {
    if (slot < 0 || slot > kOSDClockSlot) return;
    TextSlot rendered;
    if (!RenderTextSlot(rendered, text, height, kOSDFontWeight)) return;
    rendered.x = at.x;
    rendered.y = at.y;
    EditTables([&](OverlayTables& tables) {
        TextSlot& target = *tables.OSDSlot(slot);
        rendered.shown = target.shown;
        target = std::move(rendered);
    });
}

// What the page was last told of each grid belongs to the process: every decoder's snaps report
// to the same page.
void CFilterH264Decoder::ReportGridSnap(GridKind grid, const PixelEdges& edges) {
    static CCritSec reportsLock;
    static GridChangeReport reports[2];
    bool tell = false;
    {
        CAutoLock lock(reportsLock);
        tell = reports[grid == GRID_AC ? 0 : 1].Update(edges);
    }
    if (tell) PostToWindow(m_hNotifyWnd, WM_PLAYER_AC_WB_CHANGED, grid == GRID_AC ? 1 : 2);
}

void CFilterH264Decoder::DrawOverlays(const Yv12Planes& planes) {
    CAutoLock lock(m_csOverlay);
    ::DrawOverlays(planes, m_overlay);
}

void CFilterH264Decoder::FollowAnnouncedLayout(IMediaSample& output) {
    MediaTypePtr announced;
    if (output.GetMediaType(announced.Put()) != S_OK || !announced) return;
    if (const VIDEOINFOHEADER* info = VideoInfoOf(*announced.Get());
        info && info->bmiHeader.biWidth != m_nInWidth)
        Diagnostic("!!!!!!!!%ld\n", static_cast<long>(info->bmiHeader.biWidth));
    if (m_bRgbOutput) {
        if (const RgbLayout layout = RgbLayoutOf(*announced.Get(), m_nInWidth); layout.stride > 0)
            m_rgbLayout = layout;
    } else if (const Yv12Layout layout = LayoutOf(*announced.Get()); layout.stride > 0) {
        m_layout = layout;
    }
}

bool CFilterH264Decoder::KeepLastPicture(const PlanarPicture& picture) {
    CAutoLock lock(m_csLastPicture);
    // Asked under the lock that ends a pause, so that no picture outlives it to be held by the next.
    if (!m_bPaused && !m_bSingleFrame) return false;
    if (!m_lastPicture || !CopyPicture(picture, *m_lastPicture.Get())) return false;
    m_bLastPictureValid = true;
    return true;
}

// ---- Snapshots ----

void CFilterH264Decoder::RequestSnapshot() {
    CAutoLock lock(m_csSnapshot);
    // A picture that an earlier request got too late is not this one's.
    m_bSnapshotReady = false;
    WaitForSingleObject(m_snapshotTaken.Handle(), 0);
    m_bSnapshotRequest = true;
}

void CFilterH264Decoder::TakePendingSnapshot(const PlanarPicture& picture) {
    CAutoLock lock(m_csSnapshot);
    if (!m_bSnapshotRequest || !m_snapshotFrame || picture.width <= 0 || picture.height <= 0) return;
    if (!CopyPicture(picture, *m_snapshotFrame.Get())) return;
    m_bSnapshotRequest = false;
    m_bSnapshotReady = true;
    m_snapshotTaken.Raise();
}

HRESULT CFilterH264Decoder::GetCurrentImage(std::span<uint8_t> bgra, int width, int height) {
    if (width <= 0 || height <= 0 || bgra.size() < size_t(width) * size_t(height) * 4 || !m_snapshotFrame) {
        return E_FAIL;
    }
    m_snapshotTaken.Wait(kSnapshotWaitMs);
    CAutoLock lock(m_csSnapshot);
    if (!m_bSnapshotReady) return 1;
    m_bSnapshotReady = false;
    AVFrame& frame = *m_snapshotFrame.Get();
    if (!frame.data[0] || !frame.data[1] || !frame.data[2] || frame.linesize[0] == 0) return 1;
    const ScalerPtr scaler(sws_getContext(frame.width, frame.height, AV_PIX_FMT_YUVJ420P, width, height,
                                          AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    HRESULT result = 1;
    if (scaler) {
        uint8_t* const target[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int lines[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler.Get(), frame.data, frame.linesize, 0, frame.height, target, lines);
        result = S_OK;
    }
    av_frame_unref(&frame);
    return result;
}
