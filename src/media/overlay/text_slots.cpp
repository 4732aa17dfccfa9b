/*
 * Measures the text, draws it into a bitmap of just that size and copies the pixels into the slot.
 * The slot is hidden and emptied first and shown again only at the end, so an early return leaves
 * it hidden.
 */
#include "media/overlay/text_slots.h"

#include <algorithm>

#include "media/overlay/gdi_font.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// GDI draws nothing sensible beyond this; a page's size is cut to it.
constexpr int kMostFontHeight = 512;

}  // namespace

bool RenderTextSlot(TextSlot& slot, std::wstring_view text, int fontHeight, int fontWeight) {
    slot.shown = false;
    slot.bits.clear();
    if (text.empty()) return false;
    const MemoryDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return false;
    CGdiFont font;
    font.SetHeightWeight(std::clamp(fontHeight, 1, kMostFontHeight), fontWeight);
    font.SelectInto(dc.Get());
    SIZE extent{};
    const int length = static_cast<int>(text.size());
    if (!GetTextExtentPoint32W(dc.Get(), text.data(), length, &extent) || extent.cx <= 0 || extent.cy <= 0)
        return false;

    // Bottom-up rows of 32-bit pixels, as the planes read them.
    BITMAPINFO info{};
    info.bmiHeader = BottomUpHeader(extent.cx, extent.cy, 32);
    void* pixels = nullptr;
    const GdiObject<HBITMAP> bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap || !pixels) return false;
    // Declared after the bitmap, so it is destroyed first: GDI does not delete a bitmap that is
    // still selected into a device context.
    GdiSelection selected(dc.Get(), bitmap.Get());
    SetTextColor(dc.Get(), kWhite);
    SetBkColor(dc.Get(), kBlack);
    const RECT area{0, 0, extent.cx, extent.cy};
    const bool drawn = selected && ExtTextOutW(dc.Get(), 0, 0, ETO_OPAQUE, &area, text.data(),
                                               static_cast<UINT>(length), nullptr);
    // GDI may batch drawing calls, so the batch is flushed before the pixels are read directly.
    GdiFlush();
    if (!drawn) return false;
    // Rows of 32-bit pixels need no padding: 100 x 20 takes 8000 bytes.
    const size_t bytes = size_t{4} * extent.cx * extent.cy;
    slot.bits.assign(static_cast<const uint8_t*>(pixels), static_cast<const uint8_t*>(pixels) + bytes);
    slot.width = extent.cx;
    slot.height = extent.cy;
    slot.shown = true;
    return true;
}
