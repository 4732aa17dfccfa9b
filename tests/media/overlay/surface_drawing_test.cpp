#include "media/overlay/surface_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/overlay/test_surface.h"

namespace {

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

// Rows are given top first; '#' is a glyph. The bitmap keeps them bottom-up, a set bit for the
// background, rows padded to four bytes.
MonoText Glyphs(const std::vector<std::string>& rows) {
    MonoText text{.width = static_cast<int>(rows[0].size()), .height = static_cast<int>(rows.size())};
    text.stride = ((text.width + 31) >> 3) & ~3;
    text.bits.assign(static_cast<size_t>(text.stride) * text.height, 0xFF);
    for (int row = 0; row < text.height; ++row) {
        for (int column = 0; column < text.width; ++column) {
            if (rows[row][column] == '#')
                text.bits[(text.height - 1 - row) * text.stride + column / 8] &= ~(0x80 >> (column % 8));
        }
    }
    return text;
}

// The two outermost rows and columns of the box are its frame, the glyphs inside it keep their
// colour, the background keeps the picture, and what falls off the surface is cut.
TEST(SurfaceText, FramesTheBoxAndWritesTheGlyphsInside) {
    const MonoText text = Glyphs({"#......", ".......", "...#...", "..#....", ".......", "......#"});
    TestSurface surface(10, 8, 40, kXrgb32);
    DrawSurfaceText(surface.Canvas(), text, {1, 1}, 7, 9);
    EXPECT_EQ(surface.Art(),
              "..........\n"
              ".#######..\n"
              ".#######..\n"
              ".##.#.##..\n"
              ".###..##..\n"
              ".#######..\n"
              ".#######..\n"
              "..........\n");
    EXPECT_EQ(surface.Pixel(1, 1), 9u);  // a glyph on the frame is the frame's
    EXPECT_EQ(surface.Pixel(4, 3), 7u);
    EXPECT_EQ(surface.Pixel(3, 4), 7u);

    // One column before the surface: the frame's left edge is cut to one column.
    TestSurface clipped(6, 8, 24, kXrgb32);
    DrawSurfaceText(clipped.Canvas(), text, {-1, 5}, 7, 9);
    EXPECT_EQ(clipped.Art(), "......\n......\n......\n......\n......\n######\n######\n#.#.##\n");
    clipped.ExpectGuardsKept();

    MonoText broken = text;
    broken.bits.resize(broken.bits.size() - 1);
    TestSurface untouched(10, 8, 40, kXrgb32);
    DrawSurfaceText(untouched.Canvas(), broken, {1, 1}, 7, 9);
    EXPECT_EQ(untouched.Pixel(1, 1), 0u);
}

// A marker's block follows the video's scale on the surface, rounded; the rectangle's frame is two
// pixels inside the box, and the handles are discs of radius 3 on its corners and edge middles.
TEST(SurfaceShapes, MarkersFramesAndHandlesCoverTheirPixels) {
    struct Case {
        SurfaceScale scale;
        int size;
        const char* art;
    };
    const Case markers[] = {
        // 2 x 1 pixels: columns x - 1 .. x + 1, rows y - 1 .. y.
        {{16, 8, 16, 8}, 2, "......\n..###.\n..###.\n......\n"},
        // A video twice the surface doubles it: 4 x 2.
        {{32, 16, 16, 8}, 2, ".#####\n.#####\n.#####\n.#####\n"},
        // Half the surface: one pixel across and no row at all.
        {{8, 4, 16, 8}, 1, "......\n......\n......\n......\n"},
    };
    for (const Case& marker : markers) {
        TestSurface surface(6, 4, 24, kXrgb32);
        DrawSurfaceMarker(surface.Canvas(), 1u, marker.scale, marker.size, {3, 2});
        EXPECT_EQ(surface.Art(), marker.art) << marker.scale.videoWidth << " " << marker.size;
    }

    TestSurface frame(8, 7, 32, kXrgb32);
    DrawSurfaceFrame(frame.Canvas(), 1u, 1, 1, 6, 6);
    EXPECT_EQ(frame.Art(), "........\n.######.\n.######.\n.##..##.\n.##..##.\n.######.\n.######.\n");

    TestSurface handles(17, 13, 68, kXrgb32);
    DrawSelectionHandles(handles.Canvas(), 1u, 3, 3, 13, 9);
    EXPECT_EQ(handles.Art(),
              "...#....#....#...\n"
              ".###############.\n"
              ".###############.\n"
              "#################\n"
              ".###############.\n"
              ".###############.\n"
              "#######.#.#######\n"
              ".###############.\n"
              ".###############.\n"
              "#################\n"
              ".###############.\n"
              ".###############.\n"
              "...#....#....#...\n");
    handles.ExpectGuardsKept();
}

// The walk's own rule on a surface that holds the whole line: the pixel after each step's slope,
// runs from thickness / 2 - thickness to thickness / 2 - 1 off it, and a vertical line without the
// row of its second end.
TEST(SurfaceLine, WalksTheLongerAxisWithRunsAcrossIt) {
    const struct {
        int thickness;
        Point from, to;
        const char* art;
    } cases[] = {
        // Shallow, one pixel thick: just above the centre, from the second column on.
        {1, {1, 0}, {7, 3}, "..##....\n....##..\n......##\n........\n........\n........\n"},
        // The same drawn the other way round walks from the same end.
        {1, {7, 3}, {1, 0}, "..##....\n....##..\n......##\n........\n........\n........\n"},
        // Steep, three thick: columns centre - 2 to centre.
        {3, {6, 0}, {3, 5}, "...###..\n..###...\n..###...\n.###....\n.###....\n###.....\n"},
        // Vertical, upwards: rows 5 to 2, not 1.
        {2, {5, 5}, {5, 1}, "........\n........\n....##..\n....##..\n....##..\n....##..\n"},
        // A tie runs along x; equal ends draw nothing.
        {2, {0, 1}, {4, 5}, "........\n#.......\n##......\n.##.....\n..##....\n...##...\n"},
        {2, {3, 3}, {3, 3}, "........\n........\n........\n........\n........\n........\n"},
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(::testing::Message()
                     << line.from.x << "," << line.from.y << " " << line.to.x << "," << line.to.y);
        TestSurface surface(8, 6, 32, kXrgb32);
        DrawSurfaceLine(surface.Canvas(), 1u, line.thickness, line.from, line.to);
        EXPECT_EQ(surface.Art(), line.art);
        surface.ExpectGuardsKept();
    }
}

// Cut pixel by pixel, a line draws on a small surface just what it draws on a large one that holds
// all of it: one that starts off the surface keeps its slope, and one along or just beyond the far
// edges keeps the part of its runs that falls inside. The large surface moves the line only along
// its walk, so that each step's pixel across stays where it was.
TEST(SurfaceLine, CutsEachPixelOnItsOwn) {
    constexpr int kWidth = 10, kHeight = 8, kMargin = 20;
    const struct {
        int thickness;
        Point from, to;
        Point shift;  // of the line on the large surface, and of the small one's window in it
    } cases[] = {
        {2, {2, -9}, {7, 7}, {0, kMargin}},         // steep, from above the top
        {2, {7, 7}, {2, -9}, {0, kMargin}},         // the same from its other end
        {1, {-12, 1}, {9, 6}, {kMargin, 0}},        // shallow, from before the left edge
        {3, {-15, 6}, {5, 0}, {kMargin, 0}},        // shallow and rising
        {1, {0, kHeight}, {9, kHeight}, {0, 0}},    // level along the bottom edge: on the last row
        {2, {kWidth, 0}, {kWidth - 2, 7}, {0, 0}},  // steep, just beyond the right edge
        {4, {3, 2}, {30, 12}, {0, 0}},              // out through the bottom right
        {2, {4, 3}, {4, 30}, {0, 0}},               // vertical, out through the bottom
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(::testing::Message()
                     << line.from.x << "," << line.from.y << " " << line.to.x << "," << line.to.y);
        TestSurface small(kWidth, kHeight, kWidth * 4, kXrgb32);
        DrawSurfaceLine(small.Canvas(), 1u, line.thickness, line.from, line.to);
        small.ExpectGuardsKept();

        constexpr int kLarge = 64;
        TestSurface large(kLarge, kLarge, kLarge * 4, kXrgb32);
        const Point shift = line.shift;
        DrawSurfaceLine(large.Canvas(), 1u, line.thickness, {line.from.x + shift.x, line.from.y + shift.y},
                        {line.to.x + shift.x, line.to.y + shift.y});
        std::string window;
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column)
                window += large.Pixel(column + shift.x, row + shift.y) ? '#' : '.';
            window += '\n';
        }
        EXPECT_EQ(small.Art(), window);
        EXPECT_NE(small.Art(), TestSurface(kWidth, kHeight, kWidth * 4, kXrgb32).Art());
    }
}

}  // namespace
