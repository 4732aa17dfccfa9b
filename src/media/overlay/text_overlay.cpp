/*
 * Copies each uncompressed RGB frame with its timing and flags into a downstream buffer, and
 * separately keeps a title controller set up for the input's format. SetupController has to
 * succeed before the title setters and format queries have anything to work on; ResetTitle calls
 * it when the mode changes to the title. One lock guards the controller, while the frame copy
 * touches neither the controller nor that lock.
 */
#include "media/overlay/text_overlay.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr struct {
    const GUID& subtype;
    PixelKind kind;
} kPixelKinds[] = {
    {MEDIASUBTYPE_RGB32, PIXEL_RGB32},   {MEDIASUBTYPE_RGB24, PIXEL_RGB24},
    {MEDIASUBTYPE_RGB555, PIXEL_RGB555}, {MEDIASUBTYPE_RGB565, PIXEL_RGB565},
    {MEDIASUBTYPE_RGB8, PIXEL_RGB8},
};

PixelKind PixelKindOf(REFGUID subtype) {
    const auto found =
        std::ranges::find(kPixelKinds, subtype, [](const auto& entry) { return entry.subtype; });
    return found == std::end(kPixelKinds) ? PIXEL_UNKNOWN : found->kind;
}

void CopyProperties(IMediaSample& from, IMediaSample& to) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const HRESULT timed = from.GetTime(&start, &stop);
    if (timed == S_OK) {
        to.SetTime(&start, &stop);
    } else if (timed == VFW_S_NO_STOP_TIME) {
        to.SetTime(&start, nullptr);
    } else {
        // The delivery buffer may be a reused one that still has an earlier frame's times, so a
        // frame without times clears them.
        to.SetTime(nullptr, nullptr);
    }
    to.SetSyncPoint(from.IsSyncPoint() == S_OK);
    to.SetDiscontinuity(from.IsDiscontinuity() == S_OK);
    to.SetPreroll(from.IsPreroll() == S_OK);
}

}  // namespace

HRESULT CFilterTextOverlay::SetupController() try {
    CAutoLock lock(m_csOverlay);
    m_pController.reset();
    // The mode is read once, so the test and the result agree. OVERLAY_NONE yields -1, which
    // FAILED takes as an error; the old controller is already gone by then.
    if (const OverlayMode mode = m_nOverlayMode; mode != OVERLAY_TITLE) return mode - 1;

    auto controller = std::make_unique<COverlayController>();
    if (!Input().IsConnected()) return E_FAIL;
    const CMediaType type = Input().CurrentMediaType();
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (!info) return E_FAIL;
    if (const PixelKind kind = PixelKindOf(type.subtype); kind != controller->GetPixelKind()) {
        controller->SetPixelKind(kind);
        controller->CreatePixel();
    }
    m_bNoFrameRate = info->AvgTimePerFrame <= 0;
    controller->SetInputVideoInfo(*info);
    // Handed over only when fully set up: a failure or an exception before this leaves no
    // controller.
    m_pController = std::move(controller);
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

bool CFilterTextOverlay::SetTitleText(const wchar_t* text, int length) try {
    CAutoLock lock(m_csOverlay);
    if (!m_pController) return false;
    m_pController->SetTitle(text, length);
    return true;
} catch (...) {
    return false;
}

bool CFilterTextOverlay::SetTitleColour(uint8_t red, uint8_t green, uint8_t blue) {
    CAutoLock lock(m_csOverlay);
    if (!m_pController) return false;
    m_pController->SetColour(red, green, blue);
    return true;
}

HRESULT CFilterTextOverlay::ResetTitle() {
    // Only the change into title mode builds a controller; a call made in that mode works on the
    // one there is.
    if (m_nOverlayMode.exchange(OVERLAY_TITLE) != OVERLAY_TITLE) {
        if (const HRESULT result = SetupController(); FAILED(result)) return result;
    }
    SetTitleText(L"", 0);
    SetTitleColour(0, 0, 0);
    // The setters above lock for themselves, so another thread may have replaced or dropped the
    // controller in between, and it is checked again.
    CAutoLock lock(m_csOverlay);
    if (!m_pController) return E_FAIL;
    m_pController->SetFontHeight(0);
    m_pController->SetPosition(0, 0);
    m_pController->SetEnabled(false);
    return S_OK;
}

std::optional<OverlayFrameFormat> CFilterTextOverlay::FrameFormat() {
    CAutoLock lock(m_csOverlay);
    if (!m_pController) return {};
    return m_pController->FrameFormat();
}

std::optional<PixelKind> CFilterTextOverlay::GetPixelKind() {
    CAutoLock lock(m_csOverlay);
    if (!m_pController) return {};
    return m_pController->GetPixelKind();
}

HRESULT CFilterTextOverlay::CheckInputType(const CMediaType& input) {
    const bool fits = input.majortype == MEDIATYPE_Video && VideoInfoOf(input) &&
                      PixelKindOf(input.subtype) != PIXEL_UNKNOWN;
    return fits ? S_OK : E_INVALIDARG;
}

std::optional<CMediaType> CFilterTextOverlay::GetMediaType(const CMediaType& input) { return input; }

BufferRequest CFilterTextOverlay::DecideBufferSize(const CMediaType& input) {
    const VIDEOINFOHEADER* info = VideoInfoOf(input);
    if (!info) return {1, 0};
    // Uncompressed RGB may state an image size of 0, so the largest of the three counts: with a
    // sample size of 1, 320 x 240 at 24 bits still asks for 230400 bytes.
    const int64_t bytes =
        std::max<int64_t>({input.lSampleSize, info->bmiHeader.biSizeImage, GetBitmapSize(info->bmiHeader)});
    return {1, static_cast<long>(std::clamp<int64_t>(bytes, 1, LONG_MAX))};
}

HRESULT CFilterTextOverlay::Transform(IMediaSample& input) {
    const auto output = Output().GetDeliveryBuffer();
    if (!output) return S_OK;  // nobody downstream
    const auto frame = SampleData(input);
    const auto buffer = SampleBuffer(*output);
    if (buffer.size() < frame.size()) return E_FAIL;
    if (!frame.empty()) std::memcpy(buffer.data(), frame.data(), frame.size());
    // The buffer may be larger than the frame, so the length tells the receiver where the data
    // end.
    output->SetActualDataLength(static_cast<long>(frame.size()));
    CopyProperties(input, *output);
    return Output().Deliver(*output);
}
