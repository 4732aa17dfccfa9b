// A title for uncompressed RGB frames: the text rendered into a 1-bit bitmap, the geometry of the
// frames it goes into and the writer of their pixels.
#pragma once

#include <dshow.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/overlay/pixel_writer.h"

struct OverlayFrameFormat {
    int32_t width = 0;
    int32_t height = 0;  // rows, whichever way they run
    int32_t stride = 0;  // bytes of a row
    uint16_t bitsPerPixel = 0;
    bool bottomUp = false;
    double frameRate = 20.0;  // until the format gives a frame duration
};

struct OverlaySize {
    int32_t cx = 0;
    int32_t cy = 0;
};

class COverlayController {
public:
    COverlayController() = default;
    COverlayController(const COverlayController&) = delete;
    COverlayController& operator=(const COverlayController&) = delete;
    virtual ~COverlayController() = default;

    // Renders the title again when it is enabled. True when it is disabled, or when it can be drawn:
    // a writer exists for the frames and the text was rendered.
    virtual bool PrepareTitle();
    virtual bool DisableTitle();
    virtual bool CanDraw() { return true; }
    // The title's frame range from its time range at the frame rate.
    virtual void ComputeFrameRange();
    // A writer for the pixel kind, in the title's colour; none for kinds it cannot write.
    virtual void CreatePixel();
    virtual void ResetFrameCount();

    void SetInputVideoInfo(const VIDEOINFOHEADER& info);
    // Takes at most length characters. A null text leaves no text and renders nothing.
    void SetTitle(const wchar_t* text, int length);
    // Also the writer's colour.
    void SetColour(uint8_t red, uint8_t green, uint8_t blue);
    // 0: the font's own default size. Takes effect with the next rendering.
    void SetFontHeight(int32_t height) { m_nFontHeight = height; }
    void SetPosition(int32_t x, int32_t y);
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    void SetPixelKind(PixelKind kind) { m_nPixelKind = kind; }

    PixelKind GetPixelKind() const { return m_nPixelKind; }
    CBasePixel* Pixel() const { return m_pixel.get(); }
    const OverlayFrameFormat& FrameFormat() const { return m_format; }
    std::optional<std::wstring_view> Title() const;
    bool IsDrawable() const { return m_bDrawable; }
    OverlaySize TextSize() const { return m_textSize; }
    // Bytes of a row of the bits.
    int32_t Stride() const { return m_nStride; }
    // 1 bit per pixel, the bottom row first, the most significant bit leftmost. Glyphs are colour
    // 0, black; the background is colour 1, white. Empty when nothing was rendered.
    std::span<const uint8_t> Bits() const { return m_bits; }
    POINT Position() const { return {m_nX, m_nY}; }

private:
    void Render();
    bool RenderTitle(HDC dc);

    std::unique_ptr<CBasePixel> m_pixel;
    bool m_bDrawable = false;
    bool m_bEnabled = false;
    bool m_bActive = false;  // a frame is showing the title
    int32_t m_nStartFrame = 0;
    int32_t m_nEndFrame = -1;
    double m_startTime = 0.0;  // seconds
    double m_endTime = -1.0;
    std::optional<std::wstring> m_text;
    std::vector<uint8_t> m_bits;
    OverlaySize m_textSize;
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nStride = 0;
    uint8_t m_red = 255;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;
    int32_t m_frameCounts[2] = {};
    int32_t m_nFontHeight = 0;
    PixelKind m_nPixelKind = PIXEL_UNKNOWN;
    OverlayFrameFormat m_format;
};
