/*
 * Keeps a title's text, colour and place with the format of its frames, and has GDI turn the text
 * into a 1-bit bitmap. SetTitle renders at once, with or without a pixel writer, while
 * PrepareTitle renders again only when CreatePixel has made one. So the pixel kind is set before
 * CreatePixel, and CreatePixel runs before PrepareTitle. A new font height shows only after one of
 * the two rendering calls.
 */
#include "media/overlay/overlay_controller.h"

#include <cstdlib>
#include <utility>

#include "media/overlay/gdi_font.h"
#include "platform/win32.h"

namespace {

constexpr double kReferenceTimeUnits = 10'000'000.0;

// Stops at a terminator within the length, as the caller's buffer may be shorter.
size_t BoundedLength(const wchar_t* text, int length) {
    // The signed comparison makes a negative length yield 0, and it runs before the character is
    // read, so nothing at or past length is touched.
    size_t count = 0;
    while (static_cast<int64_t>(count) < length && text[count]) ++count;
    return count;
}

}  // namespace

bool COverlayController::PrepareTitle() {
    if (!m_bEnabled) return true;
    m_bDrawable = static_cast<bool>(m_pixel);
    if (m_pixel) Render();
    return m_bDrawable;
}

// The enabled flag, the text and the bits stay, so a later PrepareTitle or SetTitle can make the
// title drawable again.
bool COverlayController::DisableTitle() {
    m_bDrawable = false;
    m_bActive = false;
    return true;
}

void COverlayController::ComputeFrameRange() {
    m_nStartFrame = static_cast<int32_t>(m_startTime * m_format.frameRate);
    // Both casts drop the fraction: 2.5 s at 25 frames a second is frame 62. An end time of zero
    // or less gives -1.
    m_nEndFrame = m_endTime > 0 ? static_cast<int32_t>(m_endTime * m_format.frameRate) : -1;
}

void COverlayController::CreatePixel() {
    // Dropped first, so that a kind without a writer leaves none instead of the previous one.
    m_pixel.reset();
    if (m_nPixelKind == PIXEL_RGB24) m_pixel = std::make_unique<CPixelRGB24>();
    if (m_nPixelKind == PIXEL_RGB32) m_pixel = std::make_unique<CPixelRGB32>();
    if (!m_pixel) return;
    m_pixel->SetColour(m_red, m_green, m_blue);
    m_pixel->UpdateColour();
}

void COverlayController::ResetFrameCount() {
    m_frameCounts[0] = 0;
    m_frameCounts[1] = 0;
}

void COverlayController::SetInputVideoInfo(const VIDEOINFOHEADER& info) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    m_format.width = header.biWidth;
    m_format.height = std::abs(header.biHeight);
    m_format.bitsPerPixel = header.biBitCount;
    // In units of 100 ns: 400,000 gives 25 frames a second. Without a duration the former rate and
    // frame range stay.
    if (info.AvgTimePerFrame > 0) {
        m_format.frameRate = kReferenceTimeUnits / static_cast<double>(info.AvgTimePerFrame);
        ComputeFrameRange();
    }
    const bool wholeBytes = header.biBitCount != 0 && header.biBitCount % 8 == 0;
    // Rows are padded to four bytes: 638 pixels of 24 bits take 1914 bytes, so the stride is 1916.
    m_format.stride = wholeBytes ? (header.biBitCount / 8 * header.biWidth + 3) & ~3 : header.biWidth;
    m_format.bottomUp = header.biHeight > 0;
}

void COverlayController::SetTitle(const wchar_t* text, int length) {
    m_text.reset();
    if (!text) return;
    m_text.emplace(text, BoundedLength(text, length));
    Render();
}

void COverlayController::SetColour(uint8_t red, uint8_t green, uint8_t blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
    // Without a writer the colour is still kept, and CreatePixel hands it on.
    if (!m_pixel) return;
    m_pixel->SetColour(red, green, blue);
    m_pixel->UpdateColour();
}

void COverlayController::SetPosition(int32_t x, int32_t y) {
    m_nX = x;
    m_nY = y;
}

// The view points into the stored text, so it must not be used after the next SetTitle.
std::optional<std::wstring_view> COverlayController::Title() const {
    if (!m_text) return {};
    return *m_text;
}

void COverlayController::Render() {
    const MemoryDC dc(CreateCompatibleDC(nullptr));
    m_bDrawable = dc && RenderTitle(dc.Get());
}

bool COverlayController::RenderTitle(HDC dc) {
    // The bits always belong to the text size, or are empty.
    m_bits.clear();
    const std::wstring_view text = m_text ? std::wstring_view(*m_text) : std::wstring_view();
    const int length = static_cast<int>(text.size());

    CGdiFont font;
    font.SetHeight(m_nFontHeight);
    font.SelectInto(dc);
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc, text.data(), length, &extent)) extent = {};
    m_textSize = {extent.cx, extent.cy};
    // One bit a pixel, padded to four bytes: 32 columns give 4 bytes, 33 give 8.
    m_nStride = ((extent.cx + 31) >> 3) & ~3;
    if (!CanDraw() || extent.cx <= 0 || extent.cy <= 0) return false;

    // A DC fresh from CreateCompatibleDC holds a monochrome bitmap, so this one is monochrome too.
    const MonochromeInfo info = MonochromeOf(m_textSize.cx, m_textSize.cy);
    const GdiObject<HBITMAP> bitmap(CreateDIBitmap(dc, &info.header, 0, nullptr, nullptr, DIB_RGB_COLORS));
    if (!bitmap) return false;
    GdiSelection selected(dc, bitmap.Get());
    const RECT area{0, 0, extent.cx, extent.cy};
    // The bitmap starts without defined contents; ETO_OPAQUE fills the whole area with the
    // background before the glyphs.
    const bool drawn = selected && ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &area, text.data(),
                                               static_cast<UINT>(length), nullptr);
    // GetDIBits wants the bitmap out of every DC.
    selected.Restore();
    if (!drawn) return false;

    std::vector<uint8_t> bits(static_cast<size_t>(m_nStride) * extent.cy);
    // GetDIBits writes to the header and colour table it is given, so it gets a copy.
    MonochromeInfo readInfo = info;
    const int rows = GetDIBits(dc, bitmap.Get(), 0, static_cast<UINT>(extent.cy), bits.data(),
                               reinterpret_cast<BITMAPINFO*>(&readInfo), DIB_RGB_COLORS);
    // A partial read counts as failure and leaves m_bits empty.
    if (rows != extent.cy) return false;
    m_bits = std::move(bits);
    return true;
}
