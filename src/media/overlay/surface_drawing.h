// The overlays drawn into a locked RGB surface of the VMR7 path, in the surface's own pixel
// format: the tables' shapes scaled from video pixels to the surface, and texts that were rendered
// at the surface's scale. Nothing is written outside the surface's rows and its width.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "media/overlay/plane_drawing.h"
#include "media/overlay/shape_drawing.h"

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

// Video pixels on a surface of another size: a block covers every surface pixel that its video
// pixels fall on, and at least one, so that no thin line vanishes when the surface is smaller.
class ScaledCanvas {
public:
    using Colour = uint32_t;

    ScaledCanvas(const SurfaceCanvas& surface, int videoWidth, int videoHeight);

    int64_t width = 0;  // the video's
    int64_t height = 0;

    void FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const;

private:
    const SurfaceCanvas& m_surface;
};

// Packed for the surface's format.
struct SurfacePalette {
    uint32_t line = 0;   // every shape of the region tools
    uint32_t label = 0;  // region and line labels, with their frames
    uint32_t text = 0;   // the titles and the clock
    uint32_t frame = 0;  // around the titles and the clock
};

inline constexpr int kSurfaceTextFrameWidth = 2;

// Moves the text (rendered at the surface's scale, its place in surface pixels) inside the surface,
// writes its glyphs and a frame around it. The top-left corner it used; empty when the bits do not
// hold the text's size.
std::optional<Point> DrawSurfaceText(const SurfaceCanvas& canvas, const TextSlot& text, uint32_t colour,
                                     uint32_t frameColour);

// What the VMR7 path draws over each picture: the shapes of the tables' mode, scaled from the video's
// size, with their labels; then the shown titles and the clock when the tables draw text. The
// labels and texts are rendered and placed for the surface already; the tables' own slots are not
// read.
struct SurfaceTexts {
    std::span<const TextSlot> labels;  // those in use
    std::span<const TextSlot> osd;     // the titles, then the clock
};
void DrawSurfaceOverlays(const SurfaceCanvas& canvas, const OverlayTables& tables, int videoWidth,
                         int videoHeight, const SurfaceTexts& texts, const SurfacePalette& palette);
