#include "media/overlay/surface_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kGuardByte = 0xEE;
constexpr size_t kGuardBytes = 64;
const SurfaceFormat kXrgb32{};
const SurfaceFormat kRgb565{.bytesPerPixel = 2, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F};

// A locked surface: rows of pitch bytes, the padding beyond each row's pixels and the bytes after
// the last row filled with guard bytes, the pixels with zero.
class TestSurface {
public:
    TestSurface(int width, int height, int pitch, const SurfaceFormat& format)
        : m_width(width),
          m_height(height),
          m_pitch(pitch),
          m_format(format),
          m_bytes(static_cast<size_t>(pitch) * height + kGuardBytes, kGuardByte) {
        for (int row = 0; row < height; ++row)
            std::memset(m_bytes.data() + row * pitch, 0, static_cast<size_t>(width) * format.bytesPerPixel);
    }

    SurfaceCanvas Canvas() {
        return SurfaceCanvas(std::span(m_bytes).first(m_bytes.size() - kGuardBytes), m_pitch, m_width,
                             m_height, m_format);
    }

    uint32_t Pixel(int column, int row) const {
        uint32_t value = 0;
        std::memcpy(&value, m_bytes.data() + row * m_pitch + column * m_format.bytesPerPixel,
                    static_cast<size_t>(m_format.bytesPerPixel));
        return m_format.bytesPerPixel == 4 ? value : value & ((1u << (8 * m_format.bytesPerPixel)) - 1);
    }

    // One character a pixel: '.' untouched, '#' any colour.
    std::string Art() const {
        std::string art;
        for (int row = 0; row < m_height; ++row) {
            for (int column = 0; column < m_width; ++column) art += Pixel(column, row) ? '#' : '.';
            art += '\n';
        }
        return art;
    }

    void ExpectGuardsKept() const {
        for (int row = 0; row < m_height; ++row) {
            for (int i = m_width * m_format.bytesPerPixel; i < m_pitch; ++i)
                ASSERT_EQ(m_bytes[row * m_pitch + i], kGuardByte) << "row " << row;
        }
        for (size_t i = m_bytes.size() - kGuardBytes; i < m_bytes.size(); ++i)
            ASSERT_EQ(m_bytes[i], kGuardByte);
    }

private:
    int m_width, m_height, m_pitch;
    SurfaceFormat m_format;
    std::vector<uint8_t> m_bytes;
};

TEST(SurfaceFormat, PacksEachColourWhereItsMaskSays) {
    const RgbColour colour{0x5E, 0xED, 0xFC};
    EXPECT_EQ(kXrgb32.Pack(colour), 0x5EEDFCu);
    EXPECT_EQ((SurfaceFormat{.alphaMask = 0xFF000000}.Pack(colour)), 0xFF5EEDFCu);
    const SurfaceFormat bgr{.redMask = 0xFF, .greenMask = 0xFF00, .blueMask = 0xFF0000};
    EXPECT_EQ(bgr.Pack(colour), 0xFCED5Eu);
    // The top bits of each: 01011 111011 11111.
    EXPECT_EQ(kRgb565.Pack(colour), 0x5F7Fu);
    const SurfaceFormat rgb555{
        .bytesPerPixel = 2, .redMask = 0x7C00, .greenMask = 0x03E0, .blueMask = 0x001F};
    EXPECT_EQ(rgb555.Pack({0xFF, 0, 0x08}), 0x7C01u);

    EXPECT_TRUE(kRgb565.IsWritable());
    EXPECT_FALSE((SurfaceFormat{.bytesPerPixel = 1}.IsWritable()));
    EXPECT_FALSE((SurfaceFormat{.bytesPerPixel = 2}.IsWritable()));  // 32-bit masks in 16 bits
    EXPECT_FALSE((SurfaceFormat{.redMask = 0}.IsWritable()));
}

// Blocks are cut to the surface whatever their coordinates, in every format, and a canvas whose
// bytes or format cannot hold it is empty.
TEST(SurfaceCanvas, WritesOnlyInsideTheSurfaceAndItsRows) {
    for (const SurfaceFormat& format : {kXrgb32, kRgb565, SurfaceFormat{.bytesPerPixel = 3}}) {
        SCOPED_TRACE(format.bytesPerPixel);
        TestSurface surface(8, 4, 8 * format.bytesPerPixel + 5, format);
        const SurfaceCanvas canvas = surface.Canvas();
        ASSERT_EQ(canvas.width, 8);
        ASSERT_EQ(canvas.height, 4);
        const uint32_t colour = format.Pack({200, 100, 50});
        canvas.FillBlock(colour, -100, -100, 1, 0);
        canvas.FillBlock(colour, 6, 3, INT64_MAX / 2, INT64_MAX / 2);
        canvas.FillBlock(colour, 4, 1, 3, 2);  // inside out: nothing
        EXPECT_EQ(surface.Art(), "##......\n........\n........\n......##\n");
        EXPECT_EQ(surface.Pixel(0, 0), colour);
        surface.ExpectGuardsKept();
    }
    std::vector<uint8_t> bytes(100);
    EXPECT_EQ(SurfaceCanvas(bytes, 40, 10, 3, kXrgb32).height, 2);  // the third row is not there
    EXPECT_EQ(SurfaceCanvas(bytes, 20, 10, 3, kXrgb32).width, 5);   // a pitch shorter than the width
    EXPECT_EQ(SurfaceCanvas(bytes, 40, 10, 3, SurfaceFormat{.bytesPerPixel = 1}).width, 0);
    EXPECT_EQ(SurfaceCanvas(bytes, -40, 10, 3, kXrgb32).height, 0);
}

// Video pixels map onto the surface, and a line of one video pixel stays one surface pixel wide
// on a smaller surface.
TEST(ScaledCanvas, CoversTheSurfacePixelsOfEachVideoPixelAndAtLeastOne) {
    TestSurface surface(8, 4, 32, kXrgb32);
    const SurfaceCanvas canvas = surface.Canvas();
    const ScaledCanvas half(canvas, 16, 8);
    DrawLineOn(half, 1u, 1, 0, 3, 15, 3);  // a level line on video row 2
    half.FillBlock(1u, 15, 7, 40, 40);     // the last video pixel, and beyond
    half.FillBlock(1u, -5, -5, -1, -1);    // before the picture: nothing
    EXPECT_EQ(surface.Art(), "........\n########\n........\n.......#\n");

    TestSurface large(8, 4, 32, kXrgb32);
    const SurfaceCanvas largeCanvas = large.Canvas();
    ScaledCanvas(largeCanvas, 4, 2).FillBlock(1u, 1, 0, 1, 0);
    EXPECT_EQ(large.Art(), "..##....\n..##....\n........\n........\n");
}

TextSlot Glyphs(int x, int y, int width, int height, const std::vector<std::string>& rows) {
    TextSlot slot{.x = x, .y = y, .width = width, .height = height, .shown = true};
    slot.bits.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Bottom-up: the last row of the bitmap is the text's top.
            if (rows[row][column] == '#') slot.bits[((height - 1 - row) * width + column) * 4] = 0xFF;
        }
    }
    return slot;
}

// A text is pulled inside the surface, its glyphs in one colour and its 2-pixel frame in another.
TEST(SurfaceText, IsMovedInsideAndFramed) {
    TestSurface surface(12, 8, 48, kXrgb32);
    const SurfaceCanvas canvas = surface.Canvas();
    const TextSlot text = Glyphs(100, 100, 6, 4, {"......", "..#...", "...#..", "......"});
    const auto origin = DrawSurfaceText(canvas, text, 7, 9);
    ASSERT_TRUE(origin);
    EXPECT_EQ(*origin, (Point{6, 4}));
    EXPECT_EQ(surface.Pixel(8, 5), 7u);
    EXPECT_EQ(surface.Pixel(9, 6), 7u);
    EXPECT_EQ(surface.Pixel(5, 5), 9u);  // the frame, centred a little up and left of the box's edge
    EXPECT_EQ(surface.Pixel(6, 3), 9u);
    EXPECT_EQ(surface.Pixel(0, 0), 0u);
    surface.ExpectGuardsKept();

    TextSlot broken = text;
    broken.bits.resize(broken.bits.size() - 1);
    EXPECT_FALSE(DrawSurfaceText(canvas, broken, 7, 9));
}

// The tables' shapes in the shape colour, scaled; labels only in their modes; texts only when
// shown and the tables draw text.
TEST(SurfaceOverlays, DrawTheModesShapesWithTheirLabelsAndTheShownTexts) {
    OverlayTables tables;
    tables.widths = {.thick = 2, .thin = 2};
    tables.drawMode = DRAW_PLAIN_OUTLINES;
    tables.SetOutline(0, {Point{2, 2}, Point{10, 2}, Point{10, 6}, Point{2, 6}}, false);
    tables.maxOutline = 0;
    const SurfacePalette palette{.line = 1, .label = 2, .text = 3, .frame = 4};
    const std::vector<TextSlot> labels{Glyphs(0, 0, 2, 2, {"##", "##"})};
    std::vector<TextSlot> osd{Glyphs(6, 2, 4, 4, {"####", "####", "####", "####"})};
    osd[0].shown = false;

    TestSurface surface(12, 8, 48, kXrgb32);
    DrawSurfaceOverlays(surface.Canvas(), tables, 24, 16, {labels, osd}, palette);
    // Two video pixels wide, half a surface pixel each.
    EXPECT_EQ(surface.Art(),
              ".####.......\n"
              "#...#.......\n"
              "#####.......\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
    EXPECT_EQ(surface.Pixel(3, 2), 1u);

    tables.drawMode = DRAW_QUADS;
    tables.drawText = true;
    osd[0].shown = true;
    TestSurface second(12, 8, 48, kXrgb32);
    DrawSurfaceOverlays(second.Canvas(), tables, 24, 16, {labels, osd}, palette);
    EXPECT_EQ(second.Pixel(0, 0), 2u);  // the label
    EXPECT_EQ(second.Pixel(7, 3), 3u);  // the title's glyphs
    EXPECT_EQ(second.Pixel(5, 3), 4u);  // and its frame
    EXPECT_EQ(second.Pixel(3, 2), 0u);  // no outlines in this mode
    second.ExpectGuardsKept();
}

}  // namespace
