/*
 * Turns lines, one-bit text, markers, frames and selection discs into filled blocks of packed
 * pixels on a locked surface. A colour has to be packed by SurfaceFormat::Pack with the canvas's
 * own format, since the canvas keeps the pixel's byte count but not the masks. The drawing
 * functions work out positions that may lie off the surface, and SurfaceCanvas::FillBlock is the
 * one place that cuts them and writes bytes. The canvas only borrows those bytes, so they must
 * stay valid while it is in use.
 */
#include "media/overlay/surface_drawing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/overlay/shape_drawing.h"

namespace {

// The component's top bits in the mask's place; nothing for an empty mask.
uint32_t Place(uint8_t component, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // A mask narrower than a byte drops the component's low bits, a wider one adds zeros below
    // them. With the five-bit mask 0xF800, 0x5E becomes 94 >> 3 = 11 and lands at 11 << 11 =
    // 0x5800.
    const uint32_t scaled = bits >= 8 ? uint32_t{component} << (bits - 8) : uint32_t{component} >> (8 - bits);
    return (scaled << shift) & mask;
}

// The walk of a line whose longer axis runs down the canvas's rows, from row a0 to row a1 (a0 <
// a1). The column, in thousandths, grows by the slope before each row, the first included, and is
// cut to a whole pixel toward zero. Rows off the canvas are not walked: a row's column follows from
// its distance to a0 alone, so skipping them leaves the slope as it is.
template <class Canvas>
void WalkLine(const Canvas& canvas, uint32_t colour, shape_drawing::Across across, int64_t a0, int64_t c0,
              int64_t a1, int64_t c1) {
    using shape_drawing::kFixedOne;
    // Needs a0 < a1, or this divides by zero. From column 0 at row 0 to column 2 at row 4 the
    // slope is 500, and rows 0 to 4 get columns 0, 1, 1, 2 and 2.
    const int64_t slope = (c1 - c0) * kFixedOne / (a1 - a0);  // at most one pixel a row
    const int64_t last = std::min(a1, canvas.height - 1);
    for (int64_t row = std::max<int64_t>(a0, 0); row <= last; ++row) {
        const int64_t column = (c0 * kFixedOne + (row - a0 + 1) * slope) / kFixedOne;
        canvas.FillBlock(colour, column + across.low, row, column + across.high, row);
    }
}

}  // namespace

void DrawSurfaceLine(const SurfaceCanvas& canvas, uint32_t colour, int thickness, Point from, Point to) {
    using namespace shape_drawing;
    if (thickness < 1) return;
    const Across across = AcrossOf(thickness);
    const int64_t x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    if (x1 == x2) {
        if (y1 == y2) return;
        // The second end is left out whichever way the line runs: from 2 to 5 fills rows 2 to 4,
        // from 5 to 2 fills rows 3 to 5.
        const int64_t top = y1 < y2 ? y1 : y2 + 1;
        const int64_t bottom = y1 < y2 ? y2 - 1 : y1;
        canvas.FillBlock(colour, x1 + across.low, top, x1 + across.high, bottom);
    } else if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        // Along the columns, with runs down them: the canvas with rows and columns swapped.
        const Transposed<SurfaceCanvas> columns{canvas};
        // WalkLine needs the smaller coordinate first, so the ends are swapped as pairs. They
        // differ here, as equal columns were dealt with above.
        if (x1 < x2) {
            WalkLine(columns, colour, across, x1, y1, x2, y2);
        } else {
            WalkLine(columns, colour, across, x2, y2, x1, y1);
        }
    } else if (y1 < y2) {
        WalkLine(canvas, colour, across, y1, x1, y2, x2);
    } else {
        WalkLine(canvas, colour, across, y2, x2, y1, x1);
    }
}

bool SurfaceFormat::IsWritable() const {
    if (bytesPerPixel < 2 || bytesPerPixel > 4) return false;
    // Worked out in 64 bits because four bytes need a shift by 32. Two bytes give 0xFFFF.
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
    // Leaving here keeps width and height at 0, so ClipBlock turns every later fill away.
    if (!format.IsWritable() || pitch <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return;
    // A pitch too short for the surface's width narrows the canvas to the pixels that fit, so that
    // one row does not run into the next.
    width = std::min<int64_t>(surfaceWidth, pitch / m_nBytesPerPixel);
    const int64_t rowBytes = width * m_nBytesPerPixel;
    const int64_t size = static_cast<int64_t>(bytes.size());
    // The last row needs only its own pixels, not a whole pitch.
    const int64_t whole = size < rowBytes ? 0 : (size - rowBytes) / pitch + 1;
    // With 40-byte rows, a pitch of 64 and 168 bytes, (168 - 40) / 64 + 1 = 3 rows are whole,
    // though three full pitches would take 192.
    height = std::min<int64_t>(surfaceHeight, whole);
    if (height <= 0 || width <= 0) width = height = 0;
}

void SurfaceCanvas::FillBlock(Colour colour, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    // Cuts the four edges in place; the pointer arithmetic below relies on them lying inside the
    // canvas.
    if (!shape_drawing::ClipBlock(width, height, left, top, right, bottom)) return;
    uint8_t pixel[4];
    // Lowest byte first whatever the machine's own order, so that a shorter pixel is simply the
    // first bytes of this array.
    for (int i = 0; i < 4; ++i) pixel[i] = static_cast<uint8_t>(colour >> (8 * i));
    for (int64_t row = top; row <= bottom; ++row) {
        uint8_t* at = m_bytes.data() + row * m_pitch + left * m_nBytesPerPixel;
        for (int64_t column = left; column <= right; ++column, at += m_nBytesPerPixel)
            std::memcpy(at, pixel, static_cast<size_t>(m_nBytesPerPixel));
    }
}

bool MonoText::IsWhole() const {
    if (width <= 0 || height <= 0 || stride < (int64_t{width} + 7) / 8) return false;
    // Dividing, rather than multiplying stride by height, keeps the test free of overflow.
    return bits.size() / static_cast<size_t>(stride) >= static_cast<size_t>(height);
}

bool MonoText::IsGlyph(int column, int row) const {
    // Checks no bounds: IsWhole must hold and the position must lie inside the text. Column 10 is
    // in byte 1, under the bit 0x80 >> 2 = 0x20.
    const uint8_t byte = bits[static_cast<size_t>(height - 1 - row) * stride + column / 8];
    return (byte & (0x80 >> (column % 8))) == 0;
}

void DrawSurfaceText(const SurfaceCanvas& canvas, const MonoText& text, Point origin, uint32_t colour,
                     uint32_t frameColour) {
    if (!text.IsWhole()) return;
    const int64_t x0 = origin.x;
    const int64_t y0 = origin.y;
    // Only the rows and columns that fall on the surface are read.
    const int firstRow = static_cast<int>(std::clamp<int64_t>(-y0, 0, text.height));
    // One past the last row drawn. A 20-row text at y = -5 on a 12-row surface runs from row 5 up
    // to 17; a text wholly off the surface gets equal bounds and no pass.
    const int lastRow = static_cast<int>(std::clamp<int64_t>(canvas.height - y0, 0, text.height));
    const int firstColumn = static_cast<int>(std::clamp<int64_t>(-x0, 0, text.width));
    const int lastColumn = static_cast<int>(std::clamp<int64_t>(canvas.width - x0, 0, text.width));
    const auto onFrame = [&](int column, int row) {
        return row < kSurfaceTextFrameWidth || row >= text.height - kSurfaceTextFrameWidth ||
               column < kSurfaceTextFrameWidth || column >= text.width - kSurfaceTextFrameWidth;
    };
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column) {
            // The frame wins over glyphs beneath it, and background pixels are left as the surface
            // had them.
            if (onFrame(column, row)) {
                canvas.FillBlock(frameColour, x0 + column, y0 + row, x0 + column, y0 + row);
            } else if (text.IsGlyph(column, row)) {
                canvas.FillBlock(colour, x0 + column, y0 + row, x0 + column, y0 + row);
            }
        }
    }
}

int SurfaceScale::AcrossColumns(int k) const {
    // A 1920-wide video on a 640-wide surface gives 3 for k = 1.
    return surfaceWidth > 0
               ? static_cast<int>(std::lround(static_cast<double>(videoWidth) * k / surfaceWidth))
               : 0;
}

int SurfaceScale::AcrossRows(int k) const {
    return surfaceHeight > 0
               ? static_cast<int>(std::lround(static_cast<double>(videoHeight) * k / surfaceHeight))
               : 0;
}

Point SurfaceScale::ToSurface(Point video) const {
    // Returning the point unscaled also keeps the divisions below from a zero.
    if (!IsKnown()) return video;
    return {static_cast<int32_t>(int64_t{video.x} * surfaceWidth / videoWidth),
            static_cast<int32_t>(int64_t{video.y} * surfaceHeight / videoHeight)};
}

void DrawSurfaceMarker(const SurfaceCanvas& canvas, uint32_t colour, const SurfaceScale& scale, int size,
                       Point centre) {
    // With video and surface the same size, size 4 gives halves of 2: five columns, -2 to 2, by
    // four rows, -2 to 1. A half height of 0 puts the bottom above the top, and nothing is drawn.
    const int64_t halfWidth = scale.AcrossColumns(size) / 2;
    const int64_t halfHeight = scale.AcrossRows(size) / 2;
    canvas.FillBlock(colour, centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth,
                     centre.y + halfHeight - 1);
}

void DrawSurfaceFrame(const SurfaceCanvas& canvas, uint32_t colour, int64_t left, int64_t top, int64_t right,
                      int64_t bottom) {
    if (left > right || top > bottom) return;
    constexpr int64_t kEdge = kSurfaceTextFrameWidth;
    canvas.FillBlock(colour, left, top, right, std::min(top + kEdge - 1, bottom));
    canvas.FillBlock(colour, left, std::max(bottom - kEdge + 1, top), right, bottom);
    // The sides take only the rows between the two strips above. A box of four rows or fewer has
    // none left, and ClipBlock refuses the block.
    canvas.FillBlock(colour, left, top + kEdge, std::min(left + kEdge - 1, right), bottom - kEdge);
    canvas.FillBlock(colour, std::max(right - kEdge + 1, left), top + kEdge, right, bottom - kEdge);
}

void DrawSelectionHandles(const SurfaceCanvas& canvas, uint32_t colour, int64_t left, int64_t top,
                          int64_t right, int64_t bottom) {
    constexpr int64_t kRadius = 3;
    const int64_t middleX = (left + right) / 2;
    const int64_t middleY = (top + bottom) / 2;
    const int64_t centres[8][2] = {{left, top},     {middleX, top},    {right, top},   {right, middleY},
                                   {right, bottom}, {middleX, bottom}, {left, bottom}, {left, middleY}};
    for (const auto& centre : centres) {
        // From top to bottom the runs are 1, 5, 5, 7, 5, 5 and 1 pixels wide.
        for (int64_t dy = -kRadius; dy <= kRadius; ++dy) {
            // The widest run of the disc on this row.
            int64_t reach = 0;
            while ((reach + 1) * (reach + 1) + dy * dy <= kRadius * kRadius) ++reach;
            canvas.FillBlock(colour, centre[0] - reach, centre[1] + dy, centre[0] + reach, centre[1] + dy);
        }
    }
}
