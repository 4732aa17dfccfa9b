#include "media/overlay/surface_drawing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "media/overlay/text_placement.h"

namespace {

// The component's top bits in the mask's place; nothing for an empty mask.
uint32_t Place(uint8_t component, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t scaled = bits >= 8 ? uint32_t{component} << (bits - 8) : uint32_t{component} >> (8 - bits);
    return (scaled << shift) & mask;
}

int64_t ScaleDown(int64_t value, int64_t to, int64_t from) { return value * to / from; }

}  // namespace

bool SurfaceFormat::IsWritable() const {
    if (bytesPerPixel < 2 || bytesPerPixel > 4) return false;
    const uint64_t room = (uint64_t{1} << (8 * bytesPerPixel)) - 1;
    const auto fits = [&](uint32_t mask) { return mask <= room; };
    return redMask && greenMask && blueMask && fits(redMask) && fits(greenMask) && fits(blueMask) &&
           fits(alphaMask);
}

uint32_t SurfaceFormat::Pack(RgbColour colour) const {
    return Place(colour.red, redMask) | Place(colour.green, greenMask) | Place(colour.blue, blueMask) |
           alphaMask;
}

SurfaceCanvas::SurfaceCanvas(std::span<uint8_t> bytes, int64_t pitch, int surfaceWidth, int surfaceHeight,
                             const SurfaceFormat& format)
    : m_bytes(bytes), m_pitch(pitch), m_nBytesPerPixel(format.bytesPerPixel) {
    if (!format.IsWritable() || pitch <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return;
    width = std::min<int64_t>(surfaceWidth, pitch / m_nBytesPerPixel);
    const int64_t rowBytes = width * m_nBytesPerPixel;
    const int64_t size = static_cast<int64_t>(bytes.size());
    // The last row needs only its own pixels, not a whole pitch.
    const int64_t whole = size < rowBytes ? 0 : (size - rowBytes) / pitch + 1;
    height = std::min<int64_t>(surfaceHeight, whole);
    if (height <= 0 || width <= 0) width = height = 0;
}

void SurfaceCanvas::FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    if (!shape_drawing::ClipBlock(width, height, left, top, right, bottom)) return;
    uint8_t pixel[4];
    for (int i = 0; i < 4; ++i) pixel[i] = static_cast<uint8_t>(colour >> (8 * i));
    for (int64_t row = top; row <= bottom; ++row) {
        uint8_t* at = m_bytes.data() + row * m_pitch + left * m_nBytesPerPixel;
        for (int64_t column = left; column <= right; ++column, at += m_nBytesPerPixel)
            std::memcpy(at, pixel, static_cast<size_t>(m_nBytesPerPixel));
    }
}

ScaledCanvas::ScaledCanvas(const SurfaceCanvas& surface, int videoWidth, int videoHeight)
    : width(std::max(videoWidth, 0)), height(std::max(videoHeight, 0)), m_surface(surface) {
    if (width == 0 || height == 0) width = height = 0;
}

void ScaledCanvas::FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    if (!shape_drawing::ClipBlock(width, height, left, top, right, bottom)) return;
    const int64_t surfaceLeft = ScaleDown(left, m_surface.width, width);
    const int64_t surfaceTop = ScaleDown(top, m_surface.height, height);
    const int64_t surfaceRight = std::max(ScaleDown(right + 1, m_surface.width, width) - 1, surfaceLeft);
    const int64_t surfaceBottom = std::max(ScaleDown(bottom + 1, m_surface.height, height) - 1, surfaceTop);
    m_surface.FillBlock(colour, surfaceLeft, surfaceTop, surfaceRight, surfaceBottom);
}

std::optional<Point> DrawSurfaceText(const SurfaceCanvas& canvas, const TextSlot& text, uint32_t colour,
                                     uint32_t frameColour) {
    const auto place = PlaceTextSlot(text, canvas.width, canvas.height);
    if (!place) return {};
    const int64_t x0 = place->origin.x;
    const int64_t y0 = place->origin.y;
    for (int64_t i = 0; i < place->rows; ++i) {
        // The bitmap's last row is the text's top.
        const uint8_t* source =
            text.bits.data() + static_cast<uint64_t>(text.height - 1 - i) * place->rowBytes;
        for (int64_t j = 0; j < place->columns; ++j, source += kBytesPerTextPixel) {
            if (*source != 0) canvas.FillBlock(colour, x0 + j, y0 + i, x0 + j, y0 + i);
        }
    }
    DrawFrameOn(canvas, frameColour, kSurfaceTextFrameWidth, place->origin, text.width, text.height);
    return place->origin;
}

void DrawSurfaceOverlays(const SurfaceCanvas& canvas, const OverlayTables& tables, int videoWidth,
                         int videoHeight, const SurfaceTexts& texts, const SurfacePalette& palette) {
    const ScaledCanvas scaled(canvas, videoWidth, videoHeight);
    DrawShapesOn(scaled, tables, ShapeColours<uint32_t>{palette.line, palette.line, palette.line});
    if (tables.drawMode == DRAW_LINES || tables.drawMode == DRAW_QUADS) {
        for (const TextSlot& label : texts.labels)
            DrawSurfaceText(canvas, label, palette.label, palette.label);
    }
    if (!tables.drawText) return;
    for (const TextSlot& text : texts.osd) {
        if (text.shown) DrawSurfaceText(canvas, text, palette.text, palette.frame);
    }
}
