// What the VMR7 path draws into a locked RGB surface, in the surface's own pixel format and in
// surface pixels. Nothing is written outside the surface's rows and its width.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/overlay/edit_rect.h"

struct RgbColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// How a surface keeps a pixel: 2, 3 or 4 little-endian bytes, each colour where its mask says.
struct SurfaceFormat {
    int bytesPerPixel = 4;
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0xFF00;
    uint32_t blueMask = 0xFF;
    uint32_t alphaMask = 0;  // set whole: opaque

    // 2 to 4 bytes, and masks that fit them and leave a bit for each colour.
    bool IsWritable() const;
    // The colour as this format keeps it, each component cut to the bits of its mask.
    uint32_t Pack(RgbColour colour) const;
};

// A locked surface. Rows that the bytes do not hold whole are not part of it.
class SurfaceCanvas {
public:
    using Colour = uint32_t;  // a pixel packed for the surface's format

    // An unwritable format or a pitch shorter than a row gives a canvas of no size.
    SurfaceCanvas(std::span<uint8_t> bytes, int64_t pitch, int width, int height,
                  const SurfaceFormat& format);

    int64_t width = 0;
    int64_t height = 0;

    void FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const;

private:
    std::span<uint8_t> m_bytes;
    int64_t m_pitch = 0;
    int m_nBytesPerPixel = 0;
};

// Text rendered one bit a pixel: a clear bit is the glyphs', a set bit the background. Rows run
// bottom-up, each stride bytes long, the first pixel in the top bit of its byte.
struct MonoText {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;

    // Whether the bits hold the size whole.
    bool IsWhole() const;
    bool IsGlyph(int column, int row) const;  // row 0 is the text's top
};

inline constexpr int kSurfaceTextFrameWidth = 2;

// The glyphs in one colour and a frame of the box's two outermost rows and columns in another, the
// box's top left at the origin; nothing for bits that do not hold the text.
void DrawSurfaceText(const SurfaceCanvas& canvas, const MonoText& text, Point origin, uint32_t colour,
                     uint32_t frameColour);

// A filled block whose size follows the video's scale on the surface: size x video / surface
// pixels across, rounded, so that a marker keeps its size in the picture.
struct SurfaceScale {
    int64_t videoWidth = 0;
    int64_t videoHeight = 0;
    int64_t surfaceWidth = 0;
    int64_t surfaceHeight = 0;

    bool IsKnown() const {
        return videoWidth > 0 && videoHeight > 0 && surfaceWidth > 0 && surfaceHeight > 0;
    }
    // nearest(video x k / surface), for the widths of lines that run along each axis.
    int AcrossColumns(int k) const;
    int AcrossRows(int k) const;
    Point ToSurface(Point video) const;  // truncated
};
void DrawSurfaceMarker(const SurfaceCanvas& canvas, uint32_t colour, const SurfaceScale& scale, int size,
                       Point centre);

// A line of the given thickness, as the VMR7 path draws it: pixel by pixel along the longer axis
// (x on a tie) from its lower end to its upper one, both included, or, when both ends share a
// column, over the rows from the first end towards the second, which is left out. Each step writes
// a run across the line from thickness / 2 - thickness to thickness / 2 - 1 off its centre, so a
// line one pixel thick lies just above or left of it. Every pixel is cut on its own, so a line that
// starts off the surface keeps its slope, and one along or just beyond the right or bottom edge
// still leaves the part of its runs that falls inside.
void DrawSurfaceLine(const SurfaceCanvas& canvas, uint32_t colour, int thickness, Point from, Point to);

// A frame two pixels wide inside the box, corners included.
void DrawSurfaceFrame(const SurfaceCanvas& canvas, uint32_t colour, int64_t left, int64_t top, int64_t right,
                      int64_t bottom);
// Discs of radius 3 at the four corners and the four middles of the edges.
void DrawSelectionHandles(const SurfaceCanvas& canvas, uint32_t colour, int64_t left, int64_t top,
                          int64_t right, int64_t bottom);
