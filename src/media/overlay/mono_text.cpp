/*
 * Draws a text with GDI into a monochrome bitmap and returns its bits, with the glyphs as clear
 * bits. The size is worked out first, then the text is drawn through a memory DC and read back
 * with GetDIBits. An empty result stands for an empty text, an unusable size or a refused GDI
 * call.
 */
#include "media/overlay/mono_text.h"

#include <algorithm>
#include <vector>

#include "media/overlay/gdi_font.h"
#include "media/overlay/text_measure.h"

namespace {

// The glyphs are the clear bits.
constexpr COLORREF kGlyph = RGB(0, 0, 0);
constexpr COLORREF kBackground = RGB(255, 255, 255);

}  // namespace

std::optional<MonoText> RenderMonoText(std::wstring_view text, int fontHeight, int spacing, int extra) {
    if (text.empty()) return {};
    const MemoryDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    // Declared after the DC, so it is deselected and deleted before the DC goes.
    CGdiFont font;
    font.SetHeight(fontHeight);
    font.SelectInto(dc.Get());
    const int length = static_cast<int>(text.size());
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc.Get(), text.data(), length, &extent) || extent.cy <= 0) return {};
    std::vector<INT> advances(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        advances[i] = spacing + (IsWideGlyph(text[i]) ? fontHeight : fontHeight / 2);
    advances.back() += extra;
    // The characters stand in cells; a font whose own glyphs are narrower than them would
    // otherwise lose its last characters at the bitmap's edge.
    const int64_t cells = MeasureText(text, fontHeight, 0, 0);
    // For two narrow characters at height 20, spacing 2 and extra 4, the advances are 12 and 16;
    // with an extent of at most 20 the width is 20 + 4 + 4 = 28.
    const int64_t width = std::max<int64_t>(extent.cx, cells) + int64_t{length} * spacing + extra;
    if (width <= 0 || width > INT32_MAX / 2) return {};

    MonoText rendered{.width = static_cast<int>(width), .height = extent.cy};
    // Rows of a DIB end on a multiple of four bytes: 28 pixels take 4 bytes, 33 take 8.
    rendered.stride = ((rendered.width + 31) >> 3) & ~3;
    const GdiObject<HBITMAP> bitmap(CreateBitmap(rendered.width, rendered.height, 1, 1, nullptr));
    if (!bitmap) return {};
    GdiSelection selected(dc.Get(), bitmap.Get());
    if (!selected) return {};
    SetTextColor(dc.Get(), kGlyph);
    SetBkColor(dc.Get(), kBackground);
    const RECT area{0, 0, rendered.width, rendered.height};
    if (!ExtTextOutW(dc.Get(), 0, 0, ETO_OPAQUE | ETO_CLIPPED, &area, text.data(), static_cast<UINT>(length),
                     advances.data()))
        return {};
    // GetDIBits needs the bitmap out of the DC.
    selected.Restore();

    MonochromeInfo info = MonochromeOf(rendered.width, rendered.height);
    rendered.bits.resize(static_cast<size_t>(rendered.stride) * rendered.height);
    if (GetDIBits(dc.Get(), bitmap.Get(), 0, static_cast<UINT>(rendered.height), rendered.bits.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != rendered.height)
        return {};
    // The palette says which bit the background got; the glyphs must be the clear ones.
    if (info.colours[0].rgbRed == 0xFF) {
        for (uint8_t& byte : rendered.bits) byte = static_cast<uint8_t>(~byte);
    }
    return rendered;
}
