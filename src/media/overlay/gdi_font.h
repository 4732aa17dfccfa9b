// The font of every GDI text renderer: the decoder's text slots, the OSD renderer, region labels
// and the title overlay.
#pragma once

#include <utility>

#include "platform/win32.h"

// Puts the DC's old object back, so that the new one can be read or deleted.
class GdiSelection {
public:
    GdiSelection(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hPrevious(SelectObject(dc, object)) {}
    GdiSelection(const GdiSelection&) = delete;
    GdiSelection& operator=(const GdiSelection&) = delete;
    ~GdiSelection() { Restore(); }

    explicit operator bool() const { return m_hPrevious != nullptr; }
    void Restore() {
        if (const HGDIOBJ previous = std::exchange(m_hPrevious, nullptr)) SelectObject(m_hDC, previous);
    }

private:
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};

// The header of a bitmap whose rows run bottom-up, as every text renderer reads them back.
inline BITMAPINFOHEADER BottomUpHeader(int width, int height, int bitsPerPixel) {
    return {.biSize = sizeof(BITMAPINFOHEADER),
            .biWidth = width,
            .biHeight = height,
            .biPlanes = 1,
            .biBitCount = static_cast<WORD>(bitsPerPixel),
            .biCompression = BI_RGB};
}

// A 1-bit header with its two colours: 0 black, 1 white.
struct MonochromeInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

inline MonochromeInfo MonochromeOf(int width, int height) {
    MonochromeInfo info{.header = BottomUpHeader(width, height, 1)};
    info.colours[1] = {.rgbBlue = 255, .rgbGreen = 255, .rgbRed = 255};
    return info;
}

class CGdiFont {
public:
    // A font with the defaults, not yet selected anywhere.
    CGdiFont() { CreateDefault(); }
    CGdiFont(const CGdiFont&) = delete;
    CGdiFont& operator=(const CGdiFont&) = delete;
    ~CGdiFont() { Release(); }

    // SimSun at 25 pixels, weight 400, for GB2312, with ClearType. False when GDI refused.
    bool CreateDefault();
    // Only the size (and the weight) change. A height of 0 asks GDI for its default size.
    bool SetHeight(int height);
    bool SetHeightWeight(int height, int weight);

    // The font stays selected until it changes or goes, and then the DC gets its old font back.
    // Nothing happens without a DC or a font.
    void SelectInto(HDC dc);
    // Deletes the font: false when there was none or GDI refused.
    bool Release();

    HFONT Handle() const { return m_font.Get(); }

private:
    bool Recreate();
    void Deselect();

    HDC m_hDC = nullptr;  // where the font is selected; not owned
    LOGFONTW m_logFont{};
    GdiObject<HFONT> m_font;
    HGDIOBJ m_hPrevious = nullptr;  // what m_hDC held before
};
