/*
 * Checks the drawing of overlays into the three planes of a YV12 picture and the cell grids that
 * two of the overlay modes draw. The PlaneDrawing tests fill an OverlayTables or call one drawing
 * function, draw into a small grey TestPicture, then compare its luma as character art, its chroma
 * against its luma, and the guard bytes behind each plane. The GridDrawing tests need no picture:
 * they set a resolution first, because selecting and snapping work on the boundary lines that it
 * builds. Each case starts from fresh tables or grids unless the kept state is what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "media/overlay/plane_drawing.h"
#include "media/overlay/plane_grids.h"

namespace {

// The background has to differ from every colour drawn, in luma and in both chroma planes, because
// the checks take "not the background value" to mean "drawn". A colour with a Cb or Cr of 128
// would make ExpectChromaFollowsLuma fail on correct output.
constexpr uint8_t kBackLuma = 16;
constexpr uint8_t kBackChroma = 128;
// A value that no colour in these tests writes. A stray write of 0xEE itself would leave the guard
// looking untouched.
constexpr uint8_t kGuardByte = 0xEE;
constexpr size_t kGuardBytes = 64;

// A picture in grey whose planes are followed by guard bytes. Luma prints as one character a
// pixel: '.' untouched, 'O' outline colour, 'T' text colour, 'W' WB grid colour.
class TestPicture {
public:
    // The stride doubles as the picture's width. Chroma sizes are halved with truncation before
    // they are multiplied, so 16 x 12 gives 192 luma and 48 chroma bytes, while 15 x 11 gives 165
    // and 7 * 5 = 35. The guard bytes come on top of these.
    TestPicture(int stride, int rows)
        : m_stride(stride),
          m_rows(rows),
          m_y(Plane(static_cast<size_t>(stride) * rows, kBackLuma)),
          m_cr(Plane(static_cast<size_t>(stride / 2) * (rows / 2), kBackChroma)),
          m_cb(Plane(static_cast<size_t>(stride / 2) * (rows / 2), kBackChroma)) {}

    // The spans point into this picture's own vectors and stop before the guards, so the drawing
    // code sees the true plane sizes and a write past one lands in bytes the test can check. They
    // are valid only while the picture lives.
    Yv12Planes Planes() {
        return {.y = Span(m_y), .cr = Span(m_cr), .cb = Span(m_cb), .stride = m_stride, .rows = m_rows};
    }

    uint8_t Y(int column, int row) const { return m_y[static_cast<size_t>(row) * m_stride + column]; }
    uint8_t Cb(size_t index) const { return m_cb[index]; }
    uint8_t Cr(size_t index) const { return m_cr[index]; }

    // One line per row, each ended by a newline. A pixel at (column, row) is therefore at row *
    // (stride + 1) + column in the string, which the tests that probe single characters rely on.
    std::string Art() const {
        std::string art;
        for (int row = 0; row < m_rows; ++row) {
            for (int column = 0; column < m_stride; ++column) art += Symbol(Y(column, row));
            art += '\n';
        }
        return art;
    }

    // Each chroma sample carries the colour of a drawn luma pixel of its 2 x 2 block, or is grey.
    void ExpectChromaFollowsLuma() const {
        // With an odd stride the last luma column belongs to no chroma sample and is not looked at
        // here; the same goes for the last row of an odd height.
        const int chromaWidth = m_stride / 2;
        for (int row = 0; row < m_rows / 2; ++row) {
            for (int column = 0; column < chromaWidth; ++column) {
                bool drawn = false;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) drawn |= Y(2 * column + dx, 2 * row + dy) != kBackLuma;
                const size_t index = static_cast<size_t>(row) * chromaWidth + column;
                EXPECT_EQ(m_cb[index] != kBackChroma, drawn) << "chroma " << column << "," << row;
                EXPECT_EQ(m_cr[index] != kBackChroma, drawn) << "chroma " << column << "," << row;
            }
        }
    }

    // Looks at the 64 bytes right behind each plane, so it notices an overrun that begins at the
    // plane's end. Wrong writes inside a plane are left to the comparison of the art.
    bool GuardsIntact() const {
        const auto intact = [](const std::vector<uint8_t>& plane) {
            return std::all_of(plane.end() - kGuardBytes, plane.end(),
                               [](uint8_t b) { return b == kGuardByte; });
        };
        return intact(m_y) && intact(m_cr) && intact(m_cb);
    }

private:
    static std::vector<uint8_t> Plane(size_t size, uint8_t fill) {
        std::vector<uint8_t> plane(size, fill);
        plane.insert(plane.end(), kGuardBytes, kGuardByte);
        return plane;
    }
    static std::span<uint8_t> Span(std::vector<uint8_t>& plane) {
        return std::span(plane).first(plane.size() - kGuardBytes);
    }
    // A colour constant holds its luma in the lowest byte, which is what the casts keep. The four
    // case values must differ: two colours of equal luma would be a duplicate case and would not
    // compile. '?' marks a luma that none of them has, so a blended or damaged value shows up in a
    // failed comparison.
    static char Symbol(uint8_t luma) {
        switch (luma) {
        case kBackLuma: return '.';
        case static_cast<uint8_t>(kOutlineColour): return 'O';
        case static_cast<uint8_t>(kTextColour): return 'T';
        case static_cast<uint8_t>(kWbGridColour): return 'W';
        default: return '?';
        }
    }

    int m_stride, m_rows;
    std::vector<uint8_t> m_y, m_cr, m_cb;
};

std::string Rows(const std::vector<std::string>& rows) {
    std::string art;
    for (const std::string& row : rows) art += row + '\n';
    return art;
}

// A line, and the picture it makes.
struct Stroke {
    const char* name;
    Point from, to;
    int thickness;
};
// The drawing is compared as a whole, so a case also fails on a pixel that is drawn but not
// expected.
struct StrokeCase {
    Stroke stroke;
    std::vector<std::string> art;  // none when nothing is drawn
};

// Runs each stroke on a new 16 x 12 picture, so one case cannot hide the faults of another. The
// blank art is taken before drawing and stands in for an empty expectation. The case's name goes
// into the trace, since the failing line is the same for all.
void ExpectStrokes(std::span<const StrokeCase> cases) {
    for (const auto& [stroke, art] : cases) {
        SCOPED_TRACE(stroke.name);
        TestPicture picture(16, 12);
        const std::string blank = picture.Art();
        DrawLine(picture.Planes(), kTextColour, stroke.thickness, stroke.from, stroke.to);
        EXPECT_EQ(picture.Art(), art.empty() ? blank : Rows(art));
        picture.ExpectChromaFollowsLuma();
        EXPECT_TRUE(picture.GuardsIntact());
    }
}

// A blank picture's art with inclusive blocks of one symbol, for pictures too large to draw out.
struct Block {
    int left, top, right, bottom;
};
// Blocks are cut to the picture, so callers may give the full extent of a marker or a text and let
// this do the clipping. They may overlap, as all of them write the same symbol.
std::string BlocksArt(int width, int height, char symbol, std::initializer_list<Block> blocks) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const Block& b : blocks)
        for (int row = std::max(b.top, 0); row <= std::min(b.bottom, height - 1); ++row)
            for (int column = std::max(b.left, 0); column <= std::min(b.right, width - 1); ++column)
                rows[row][column] = symbol;
    std::string art;
    for (const std::string& row : rows) art += row + '\n';
    return art;
}

// A text bitmap from rows given top first: '#' lit, 'g' lit only in a byte other than the first,
// '.' black. Stored bottom-up, as rendered.
TextSlot Glyph(int x, int y, std::initializer_list<std::string_view> rows) {
    // The first row sets the width, so all rows must be equally long: the bits are appended row
    // after row and a shorter one would shift everything after it. An empty list is not allowed,
    // because begin() is dereferenced.
    TextSlot slot{.x = x, .y = y, .height = static_cast<int32_t>(rows.size()), .shown = true};
    slot.width = static_cast<int32_t>(rows.begin()->size());
    // The rows are walked backwards, so the last row given comes first in the bits. A pixel takes
    // four bytes: '#' becomes FF FF FF 00 and 'g' becomes 00 FF FF 00, which lets a test tell
    // whether the first byte alone decides.
    for (auto row = std::rbegin(rows); row != std::rend(rows); ++row) {
        for (char c : *row) {
            const uint8_t blue = c == '#' ? 0xFF : 0;
            const uint8_t green = c == '.' ? 0 : 0xFF;
            slot.bits.insert(slot.bits.end(), {blue, green, green, 0});
        }
    }
    return slot;
}

// A colour is packed with luma in bits 0 to 7, Cb in 8 to 15 and Cr in 16 to 23. The chroma index
// is (row / 2) * (stride / 2) + column / 2: for (3, 5) on a stride of 16 that is 2 * 8 + 1 = 17,
// and (2, 4) shares the sample because it lies in the same 2 x 2 block.
TEST(PlaneDrawing, WritesLumaAndHalfResolutionChroma) {
    EXPECT_EQ(kOutlineColour & 0xFF, 250u);
    EXPECT_EQ(kOutlineColour >> 8 & 0xFF, 130u);   // Cb
    EXPECT_EQ(kOutlineColour >> 16 & 0xFF, 120u);  // Cr
    const struct {
        int column, row;
        size_t chroma;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 5, 17}, {2, 4, 17}, {15, 11, 47}, {14, 10, 47}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        TestPicture picture(16, 12);
        WritePixel(picture.Planes(), kOutlineColour, c.column, c.row);
        EXPECT_EQ(picture.Y(c.column, c.row), 250);
        EXPECT_EQ(picture.Cb(c.chroma), 130);
        EXPECT_EQ(picture.Cr(c.chroma), 120);
        picture.ExpectChromaFollowsLuma();
    }
    // Column and row have to be checked one by one, not just the index they make: (16, 0) would
    // give index 16, a valid byte that belongs to the first pixel of row 1. The INT_MIN and
    // INT_MAX pairs would overflow an int if the index were computed before the check.
    const std::pair<int, int> outside[] = {{-1, 0},     {16, 0}, {0, -1}, {0, 12}, {INT_MIN, INT_MAX},
                                           {INT_MAX, 5}};
    for (const auto& [column, row] : outside) {
        TestPicture picture(16, 12);
        const std::string blank = picture.Art();
        WritePixel(picture.Planes(), kTextColour, column, row);
        EXPECT_EQ(picture.Art(), blank) << column << "," << row;
        picture.ExpectChromaFollowsLuma();
        EXPECT_TRUE(picture.GuardsIntact());
    }
}

// A pixel that has luma but no chroma sample still gets its luma; only the colour is dropped. The
// second half gives a picture geometry that does not match its spans, so the spans' sizes must
// bound the writes.
TEST(PlaneDrawing, OddStridesAndShortPlanesLoseOnlyWhatTheyCannotHold) {
    // Chroma rows are half a stride long: the last column of an odd stride has none.
    TestPicture odd(15, 11);
    // Chroma is 7 x 5 here. (13, 9) maps to 4 * 7 + 6 = 34, the last sample. (14, 9) would be
    // index 35, just past the end, and (14, 1) would be index 7, which is the first sample of the
    // next row and has to stay grey. (13, 10) keeps its luma although chroma row 5 does not exist.
    const Yv12Planes planes = odd.Planes();
    ASSERT_EQ(planes.cb.size(), 35u);
    WritePixel(planes, kOutlineColour, 14, 9);
    WritePixel(planes, kOutlineColour, 13, 9);
    WritePixel(planes, kOutlineColour, 13, 10);  // its chroma row is not in the planes
    WritePixel(planes, kOutlineColour, 14, 1);   // nor does it wrap into the next chroma row
    EXPECT_EQ(odd.Y(14, 9), 250);
    EXPECT_EQ(odd.Cb(7), kBackChroma);
    EXPECT_EQ(odd.Y(13, 10), 250);
    EXPECT_EQ(odd.Cb(34), 130);
    EXPECT_TRUE(odd.GuardsIntact());

    // Planes that claim more rows or a wider stride than their spans hold.
    TestPicture small(16, 12);
    // 16 x 13 needs 208 luma bytes and 17 x 12 needs 204, but the span holds 192. INT_MAX x
    // INT_MAX does not fit an int when multiplied, and zero or negative strides give no usable row
    // length. What gets drawn is left open; the guards must survive.
    for (const auto& [stride, rows] :
         {std::pair{16, 13}, {17, 12}, {64, 12}, {INT_MAX, INT_MAX}, {0, 12}, {-16, 12}}) {
        Yv12Planes claimed = small.Planes();
        claimed.stride = stride;
        claimed.rows = rows;
        // A slanted line, a vertical one and a marker at the last true row are each tried, as the
        // pictures elsewhere show that they are clipped differently.
        DrawLine(claimed, kTextColour, 3, {-50, -50}, {500, 400});
        DrawLine(claimed, kTextColour, 3, {3, -50}, {3, 400});
        DrawMarker(claimed, {8, 11});
        EXPECT_TRUE(small.GuardsIntact()) << stride << " x " << rows;
    }
}

// A stroke of thickness t covers t pixels across its direction, beginning t / 2, rounded up,
// before the line. For a flat line at row 3, thickness 1 gives row 2 alone and 3 gives rows 1 to
// 3; thickness 2 at column 5 gives columns 4 and 5. Flat lines include both ends and read the same
// in either direction, while vertical ones leave out the end they run to, so swapping the points
// shifts them by one row.
TEST(PlaneDrawing, DrawsLinesPixelForPixel) {
    // Slanted strokes show when the walk steps sideways. The one from (8, 1) to (5, 10) starts at
    // column 8, which thickness 1 would put at 7, but row 1 is drawn at 6 because the column has
    // already moved. The shallow line falls 4 rows over 12 columns, so it keeps a row for three
    // columns, and column 13 alone reaches the last one.
    const StrokeCase cases[] = {
        {{"horizontal, one pixel: only the offset above", {2, 3}, {10, 3}, 1},
         {
             "................",
             "................",
             "..TTTTTTTTT.....",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
        {{"horizontal, three pixels", {10, 3}, {2, 3}, 3},
         {
             "................",
             "..TTTTTTTTT.....",
             "..TTTTTTTTT.....",
             "..TTTTTTTTT.....",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
        {{"vertical, down: the far end is left out", {5, 2}, {5, 8}, 2},
         {
             "................",
             "................",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "................",
             "................",
             "................",
             "................",
         }},
        {{"vertical, up", {5, 8}, {5, 2}, 2},
         {
             "................",
             "................",
             "................",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "....TT..........",
             "................",
             "................",
             "................",
         }},
        {{"zero length", {5, 5}, {5, 5}, 6}, {}},
        {{"steep: the column moves before each row", {5, 10}, {2, 1}, 1},
         {
             "................",
             ".T..............",
             ".T..............",
             ".T..............",
             "..T.............",
             "..T.............",
             "..T.............",
             "...T............",
             "...T............",
             "...T............",
             "....T...........",
             "................",
         }},
        {{"steep, leaning left", {8, 1}, {5, 10}, 1},
         {
             "................",
             "......T.........",
             "......T.........",
             "......T.........",
             ".....T..........",
             ".....T..........",
             ".....T..........",
             "....T...........",
             "....T...........",
             "....T...........",
             "...T............",
             "................",
         }},
        {{"shallow", {1, 2}, {13, 6}, 1},
         {
             "................",
             ".TTT............",
             "....TTT.........",
             ".......TTT......",
             "..........TTT...",
             ".............T..",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
        {{"thickness below one", {1, 2}, {13, 6}, 0}, {}},
    };
    ExpectStrokes(cases);
}

// The same offsets apply at the borders: thickness 3 on row 0 covers rows -2 to 0 and leaves one,
// and thickness 6 on row 11 covers 8 to 13 and leaves four. Vertical lines do not need their
// centre inside: at column -1 with thickness 4 the span is -3 to 0, so column 0 is drawn.
TEST(PlaneDrawing, CutsLinesAndMarkersAtEveryEdge) {
    // The steep line from (0, -6) gains a column every six rows. It enters row 0 still at column
    // 0, not at 1, so thickness 1 puts rows 0 to 5 at column -1, out of sight, and rows 6 to 11 at
    // column 0. Counting the skipped rows would move the whole stroke, so a change to the clipping
    // shows up here.
    const StrokeCase cases[] = {
        {{"across the top", {-5, 0}, {20, 0}, 3},
         {
             "TTTTTTTTTTTTTTTT",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
        {{"down the right", {15, -3}, {15, 20}, 3},
         {
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
             ".............TTT",
         }},
        {{"along the last row: the span is cut", {-2, 11}, {18, 11}, 6},
         {
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "TTTTTTTTTTTTTTTT",
             "TTTTTTTTTTTTTTTT",
             "TTTTTTTTTTTTTTTT",
             "TTTTTTTTTTTTTTTT",
         }},
        // A slanted or flat line is walked along its centre, which must lie inside.
        {{"below the bottom, its span reaching in", {-2, 13}, {18, 13}, 6}, {}},
        {{"left of the left edge", {-1, 4}, {-1, 7}, 4},
         {
             "................",
             "................",
             "................",
             "................",
             "T...............",
             "T...............",
             "T...............",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
        // Only the rows and columns inside the picture advance the walk, so a slanted line from
        // outside starts from its end's own column or row.
        {{"steep, from above", {0, -6}, {3, 12}, 1},
         {
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "T...............",
             "T...............",
             "T...............",
             "T...............",
             "T...............",
             "T...............",
         }},
        {{"shallow, from the left", {-30, 0}, {6, 9}, 1},
         {
             "...TTTT.........",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
             "................",
         }},
    };
    ExpectStrokes(cases);
    // A marker reaches 6 columns to either side, 6 rows up and 5 rows down, 13 x 12 in all. Around
    // (8, 6) that is columns 2 to 14 and rows 0 to 11. Around (-6, 3) just column 0 remains, with
    // rows -3 to 8 cut to 0 to 8, so the centre may lie outside the picture.
    const struct {
        Point centre;
        Block block;
    } markers[] = {{{0, 0}, {0, 0, 6, 5}},
                   {{15, 11}, {9, 5, 15, 11}},
                   {{8, 6}, {2, 0, 14, 11}},
                   {{-6, 3}, {0, 0, 0, 8}}};
    for (const auto& m : markers) {
        TestPicture picture(16, 12);
        DrawMarker(picture.Planes(), m.centre);
        EXPECT_EQ(picture.Art(), BlocksArt(16, 12, 'O', {m.block})) << m.centre.x << "," << m.centre.y;
        picture.ExpectChromaFollowsLuma();
    }
}

// Every pair of end points is combined with every thickness, 64 * 64 * 6 = 24576 lines on one
// picture. Differences such as INT_MAX - INT_MIN do not fit 32 bits, and neither does a span
// offset added to INT_MAX. The guards are checked once, at the end, since a damaged guard byte is
// never restored.
TEST(PlaneDrawing, SurvivesHostileCoordinatesAndThicknesses) {
    const int32_t values[] = {INT_MIN, -1000000, -1, 0, 7, 15, 16, INT_MAX};
    const int thicknesses[] = {INT_MIN, -1, 0, 1, 3, INT_MAX};
    TestPicture picture(16, 12);
    const Yv12Planes planes = picture.Planes();
    for (int32_t x1 : values)
        for (int32_t y1 : values) {
            DrawMarker(planes, {x1, y1});
            for (int32_t x2 : values)
                for (int32_t y2 : values)
                    for (int thickness : thicknesses)
                        DrawLine(planes, kTextColour, thickness, {x1, y1}, {x2, y2});
        }
    EXPECT_TRUE(picture.GuardsIntact());
}

// Tables with one-pixel thin lines, which keeps the expected pictures small: such a stroke lies
// one row above or one column left of its line.
OverlayTables ThinTables(RectDrawMode mode) {
    OverlayTables tables;
    tables.drawMode = mode;
    tables.widths.thin = 1;
    return tables;
}

// maxOutline is the highest index to visit, itself included, so 0 still draws outline 0. The
// outline is not selected and takes the thin width, 3 by default. Its sides run P1 to P4 in order
// and back to P1, which decides the row each vertical side lacks; the neighbouring flat side or
// the marker covers that gap.
TEST(PlaneDrawing, DrawsOutlinesWithCornerMarkers) {
    TestPicture picture(40, 30);
    OverlayTables tables;
    tables.drawMode = DRAW_OUTLINES;
    tables.SetOutline(0, {{{8, 7}, {31, 7}, {31, 22}, {8, 22}}}, false);
    tables.maxOutline = 0;
    DrawOverlays(picture.Planes(), tables);
    EXPECT_EQ(picture.Art(), BlocksArt(40, 30, 'O',
                                       {
                                           {8, 5, 31, 7},     // P1-P2, three thin pixels above
                                           {29, 7, 31, 21},   // P2-P3, left of it and short of P3
                                           {8, 20, 31, 22},   // P3-P4
                                           {6, 8, 8, 22},     // P4-P1, short of P1
                                           {2, 1, 14, 12},    // the markers, 13 x 12
                                           {25, 1, 37, 12},   //
                                           {25, 16, 37, 27},  //
                                           {2, 16, 14, 27},   //
                                       }));
    picture.ExpectChromaFollowsLuma();
}

// The selected flag switches to the thick width, 6 by default, so the top side at row 4 covers
// rows 1 to 6 and the right side at column 18 covers columns 15 to 20. The cut corners come from
// the sides being separate strokes with nothing joining them. Outline 5 would have marked columns
// 1 and 2 near the top, which stay blank.
TEST(PlaneDrawing, DrawsTheSelectedOutlineThickWithoutMarkersInPlainMode) {
    TestPicture picture(24, 16);
    OverlayTables tables;
    tables.drawMode = DRAW_PLAIN_OUTLINES;
    tables.SetOutline(3, {{{5, 4}, {18, 4}, {18, 12}, {5, 12}}}, true);
    tables.SetOutline(5, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}, false);  // beyond the highest to visit
    tables.maxOutline = 4;
    DrawOverlays(picture.Planes(), tables);
    EXPECT_EQ(picture.Art(), Rows({
                                 "........................",
                                 ".....OOOOOOOOOOOOOO.....",
                                 ".....OOOOOOOOOOOOOO.....",
                                 ".....OOOOOOOOOOOOOO.....",
                                 ".....OOOOOOOOOOOOOOOO...",
                                 "..OOOOOOOOOOOOOOOOOOO...",
                                 "..OOOOOOOOOOOOOOOOOOO...",
                                 "..OOOOOO.......OOOOOO...",
                                 "..OOOOOO.......OOOOOO...",
                                 "..OOOOOOOOOOOOOOOOOOO...",
                                 "..OOOOOOOOOOOOOOOOOOO...",
                                 "..OOOOOOOOOOOOOOOOOOO...",
                                 "..OOOOOOOOOOOOOOOOO.....",
                                 ".....OOOOOOOOOOOOOO.....",
                                 ".....OOOOOOOOOOOOOO.....",
                                 "........................",
                             }));
}

// The nine points are drawn as one connected stroke, going up the arrow's shaft and down again.
// Each vertical pass omits its far end: up covers rows 14 to 9 and down covers rows 8 to 13, so
// together they fill 8 to 14. Markers stand at the first and last point and are drawn after the
// line, as they replace its first columns in row 13.
TEST(PlaneDrawing, DrawsACrossingLineWithItsArrowAndEndMarkers) {
    TestPicture picture(40, 20);
    OverlayTables tables = ThinTables(DRAW_LINES);
    // The ends, the middle, the head's middle, a wing, the tip, the other wing, and back.
    tables.lines[1] = {
        .count = kOneArrowPoints,
        .used = true,
        .points = {{{3, 14}, {19, 14}, {19, 8}, {16, 8}, {19, 3}, {22, 8}, {19, 8}, {19, 14}, {36, 14}}}};
    DrawOverlays(picture.Planes(), tables);
    EXPECT_EQ(picture.Art(),
              Rows({
                  "........................................", "........................................",
                  "........................................", ".................TT.....................",
                  "................T..T....................", "................T..T....................",
                  "...............T....T...................", "...............TTTTTTTT.................",
                  "OOOOOOOOOO....T...T..T........OOOOOOOOOO", "OOOOOOOOOO........T...........OOOOOOOOOO",
                  "OOOOOOOOOO........T...........OOOOOOOOOO", "OOOOOOOOOO........T...........OOOOOOOOOO",
                  "OOOOOOOOOO........T...........OOOOOOOOOO", "OOOOOOOOOOTTTTTTTTTTTTTTTTTTTTOOOOOOOOOO",
                  "OOOOOOOOOO........T...........OOOOOOOOOO", "OOOOOOOOOO....................OOOOOOOOOO",
                  "OOOOOOOOOO....................OOOOOOOOOO", "OOOOOOOOOO....................OOOOOOOOOO",
                  "OOOOOOOOOO....................OOOOOOOOOO", "OOOOOOOOOO....................OOOOOOOOOO",
              }));
}

// SetPolygon stores the given corners and repeats the first one behind them without counting it,
// so drawing can close the shape by going to points[count]. With three corners the count is 3 and
// points[3] is (20, 12).
TEST(PlaneDrawing, ClosesFourPointRegionsAndMarksTheirCorners) {
    OverlayTables tables = ThinTables(DRAW_QUADS);
    const Point corners[] = {{20, 12}, {40, 12}, {40, 30}};
    tables.SetPolygon(2, corners, false);
    ASSERT_EQ(tables.polygons[2].count, 3);
    EXPECT_EQ(tables.polygons[2].points[3], (Point{20, 12}));
    TestPicture picture(60, 44);
    DrawOverlays(picture.Planes(), tables);
    const std::string art = picture.Art();
    // 61 is the 60 columns plus the newline. The probes on the edges lie clear of the markers: the
    // one around (40, 30) covers columns 34 to 46 and rows 24 to 35, so (39, 22) can come only
    // from the right edge. On the closing edge, column 30 is halfway, at row 21, drawn one row up.
    const auto at = [&](int column, int row) { return art[static_cast<size_t>(row) * 61 + column]; };
    EXPECT_EQ(at(30, 11), 'O');  // the top edge
    EXPECT_EQ(at(39, 22), 'O');  // the right edge
    EXPECT_EQ(at(30, 20), 'O');  // the closing edge, back to the first corner
    EXPECT_EQ(at(34, 34), 'O');  // the third corner's marker
    EXPECT_EQ(at(30, 30), '.');
}

// EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a grid. The resolution goes first: SetRect needs the boundaries it lays
// out.
GridOverlay Grid(int columns, int rows, int width, int height, GridSelection cells) {
    GridOverlay grid;
    EXPECT_TRUE(grid.SetReso(columns, rows, width, height));
    grid.SetRect(cells);
    return grid;
}

// A selection holds boundary numbers in the order first column, first row, last column, last row,
// so {1, 0, 2, 1} is the single cell between column boundaries 1 and 2. 16 pixels in three columns
// split at 0, 6, 11 and 16, which puts two-pixel lines at columns 5 to 6 and 10 to 11. Row 6
// starts at column 6 because the vertical lines stop short of their far end.
TEST(PlaneDrawing, DrawsTheGridLinesAroundTheSelectedCells) {
    TestPicture picture(16, 12);
    DrawGrid(picture.Planes(), Grid(3, 2, 16, 12, {1, 0, 2, 1}), kTextColour, 2);
    EXPECT_EQ(picture.Art(), Rows({
                                 ".....TTTTTTT....",
                                 ".....TT...TT....",
                                 ".....TT...TT....",
                                 ".....TT...TT....",
                                 ".....TT...TT....",
                                 ".....TTTTTTT....",
                                 "......TTTTTT....",
                                 "................",
                                 "................",
                                 "................",
                                 "................",
                                 "................",
                             }));
    picture.ExpectChromaFollowsLuma();

    // More cells than pixels: the cells beyond the picture's width are empty, every line a pixel.
    TestPicture crowded(16, 12);
    // With 5 x 3 pixels for far more cells, the boundaries run 0, 1, 2, 3, 4, 5 and then repeat 5.
    // Lines one pixel thick and one pixel apart fill the area solid. Column 5 is reached by the
    // row lines alone, since the column line at 5 is drawn at column 4.
    GridOverlay grid;
    ASSERT_TRUE(grid.SetReso(kMaxGridCells, kMaxGridCells, 5, 3));
    EXPECT_EQ(grid.SetRect({0, 0, kMaxGridCells, kMaxGridCells}), (PixelEdges{0, 0, 5, 3}));
    DrawGrid(crowded.Planes(), grid, kTextColour, 1);
    EXPECT_EQ(crowded.Art(), BlocksArt(16, 12, 'T', {{0, 0, 5, 2}}));
    EXPECT_TRUE(crowded.GuardsIntact());
}

// The grid of the current mode is drawn last and wins on the shared line. The other grid appears
// only while its own tool is on, and in a mode that is not a grid mode the two tool flags have no
// effect.
TEST(PlaneDrawing, DrawsTheOtherGridUnderneathWhenItsToolIsOn) {
    // Both grids share the boundary line at x = 8; the AC grid has the left cell, WB the right.
    const struct {
        RectDrawMode mode;
        bool acOn, wbOn;
        char shared, acOnly, wbOnly;
    } cases[] = {
        {DRAW_AC_GRID, false, false, 'T', 'T', '.'}, {DRAW_AC_GRID, false, true, 'T', 'T', 'W'},
        {DRAW_WB_GRID, false, false, 'W', '.', 'W'}, {DRAW_WB_GRID, true, false, 'W', 'T', 'W'},
        {DRAW_NOTHING, true, true, '.', '.', '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ac " << c.acOn << " wb " << c.wbOn);
        OverlayTables tables;
        tables.drawMode = c.mode;
        tables.acOn = c.acOn;
        tables.wbOn = c.wbOn;
        tables.widths.thin = 2;
        tables.acGrid = Grid(2, 2, 16, 12, {0, 0, 1, 1});
        tables.wbGrid = Grid(2, 2, 16, 12, {1, 0, 2, 1});
        TestPicture picture(16, 12);
        DrawOverlays(picture.Planes(), tables);
        const std::string art = picture.Art();
        // 17 is 16 columns plus the newline. Boundaries lie at 0, 8 and 16, and a two-pixel line
        // at 16 covers 15 and 16, so column 15 shows the right edge of the WB cell. Row 3 is clear
        // of the horizontal lines at 0 and 6.
        const auto at = [&](int column, int row) { return art[static_cast<size_t>(row) * 17 + column]; };
        EXPECT_EQ(at(8, 3), c.shared);
        EXPECT_EQ(at(0, 3), c.acOnly);
        EXPECT_EQ(at(15, 3), c.wbOnly);
    }
    // A grid whose cells were never selected, or were cleared, draws nothing.
    OverlayTables tables;
    // ClearItem acts on the grid that the mode selects, so the mode must be set before the call.
    // The WB grid has boundaries but no selection, which shows that its tool being on is not
    // enough to draw it.
    tables.drawMode = DRAW_AC_GRID;
    tables.acGrid = Grid(2, 2, 16, 12, {0, 0, 1, 1});
    tables.ClearItem(0);
    tables.wbGrid.SetReso(4, 4, 16, 12);
    tables.wbOn = true;
    TestPicture picture(16, 12);
    const std::string blank = picture.Art();
    DrawOverlays(picture.Planes(), tables);
    EXPECT_EQ(picture.Art(), blank);
}

// A text is moved, not cut, when it would leave the picture: 3 pixels wide at column 14 goes to 16
// - 3 = 13. One larger than the picture starts at 0 and loses its far side. The function returns
// where the text really landed, which a caller needs for anything drawn around it, such as the
// frame.
TEST(PlaneDrawing, BlendsTextInsideThePicture) {
    const struct {
        const char* name;
        int x, y, width, height;
        Point origin;
    } cases[] = {
        {"as placed", 2, 1, 3, 2, {2, 1}},
        {"past the right edge", 14, 1, 3, 2, {13, 1}},
        {"past the bottom", 5, 11, 3, 2, {5, 10}},
        {"before the corner", -5, -7, 3, 2, {0, 0}},
        {"far out", INT_MAX, INT_MIN, 3, 2, {13, 0}},
        {"wider than the picture: from column 0, cut at the right", 7, 4, 20, 1, {0, 4}},
        {"taller than the picture", 3, 6, 1, 20, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextSlot slot{.x = c.x, .y = c.y, .width = c.width, .height = c.height};
        slot.bits.assign(static_cast<size_t>(c.width) * c.height * 4, 0xFF);
        TestPicture picture(16, 12);
        EXPECT_EQ(BlendTextSlot(picture.Planes(), slot), c.origin);
        EXPECT_EQ(picture.Art(),
                  BlocksArt(16, 12, 'T',
                            {{c.origin.x, c.origin.y, c.origin.x + c.width - 1, c.origin.y + c.height - 1}}));
        EXPECT_TRUE(picture.GuardsIntact());
    }
    // A slot needs width * height * 4 bytes, 24 for 3 x 2, so 23 is refused outright and no part
    // of it is drawn. For INT_MAX x INT_MAX that product exceeds even a signed 64-bit number, so
    // the size test must not wrap into something small.
    const struct {
        const char* name;
        int width, height;
        size_t bytes;
    } refused[] = {
        {"bits short of the size", 3, 2, 23}, {"no width", 0, 2, 16},        {"negative height", 2, -2, 16},
        {"huge", INT_MAX, INT_MAX, 16},       {"huge rows", INT_MAX, 1, 64}, {"no bits", 1, 1, 0},
    };
    for (const auto& r : refused) {
        TextSlot slot{.width = r.width, .height = r.height};
        slot.bits.assign(r.bytes, 0xFF);
        TestPicture picture(16, 12);
        const std::string blank = picture.Art();
        EXPECT_FALSE(BlendTextSlot(picture.Planes(), slot)) << r.name;
        EXPECT_EQ(picture.Art(), blank) << r.name;
    }
}

// The frame runs around (4, 3) to (12, 8) with two-pixel lines, not with the default thin width of
// 3. It covers the text's outermost columns and its first and last row, so a glyph needs a margin
// to stay readable. The 'g' at column 5 of row 5 stays background, and the slot that is not shown
// gets neither text nor frame.
TEST(PlaneDrawing, FramesShownTextsAndTakesOnlyTheFirstByteOfEachPixel) {
    OverlayTables tables;
    tables.drawText = true;
    tables.texts[2] = Glyph(4, 3, {"........", "...#....", ".g####..", "........", "........"});
    tables.texts[4] = Glyph(0, 9, {"####"});
    tables.texts[4].shown = false;
    TestPicture picture(16, 12);
    DrawOverlays(picture.Planes(), tables);
    EXPECT_EQ(picture.Art(), Rows({
                                 "................",
                                 "................",
                                 "....TTTTTTTTT...",
                                 "....TTTTTTTTT...",
                                 "...TT..T...TT...",
                                 "...TT.TTTT.TT...",
                                 "...TT......TT...",
                                 "...TTTTTTTTTT...",
                                 "...TTTTTTTTTT...",
                                 "................",
                                 "................",
                                 "................",
                             }));
}

// All kinds of item are present in every case, so a mode that draws from a wrong table is noticed.
// Mode values without a meaning of their own, negative and huge ones included, must draw nothing
// at all, labels included.
TEST(PlaneDrawing, DrawsWhatEachModeDrawsAndLabelsOnlyWithLinesAndRegions) {
    const struct {
        RectDrawMode mode;
        bool outline, line, quad, label;
    } cases[] = {
        {DRAW_NOTHING, false, false, false, false},
        {DRAW_OUTLINES, true, false, false, false},
        {DRAW_LINES, false, true, false, true},
        {DRAW_QUADS, false, false, true, true},
        {DRAW_PLAIN_OUTLINES, true, false, false, false},
        {static_cast<RectDrawMode>(2), false, false, false, false},
        {static_cast<RectDrawMode>(-1), false, false, false, false},
        {static_cast<RectDrawMode>(INT_MAX), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        OverlayTables tables = ThinTables(c.mode);
        tables.SetOutline(0, {{{20, 2}, {30, 2}, {30, 3}, {20, 3}}}, false);
        tables.maxOutline = 0;
        // Two points make a plain line without an arrow. The probe at (29, 8) expects the text
        // colour there, although a marker around (30, 9) would cover it, so such a line gets no
        // end marker.
        tables.lines[0] = {.count = 2, .used = true, .points = {{{20, 9}, {30, 9}}}};
        const Point quad[] = {{20, 16}, {30, 16}};
        tables.SetPolygon(0, quad, false);
        tables.labels[0] = Glyph(2, 20, {"#"});
        tables.labels[1] = Glyph(4, 20, {"#"});  // beyond the count
        tables.labelCount = 1;
        TestPicture picture(40, 24);
        DrawOverlays(picture.Planes(), tables);
        // The lumas are compared exactly, 250 for the outline colour and 118 for the text colour,
        // as "drawn" would not be enough: in DRAW_OUTLINES the marker around (30, 3) covers rows
        // -3 to 8 and so reaches the line's probe at (29, 8). With a thin width of 1 each probe
        // lies one row above its item.
        EXPECT_EQ(picture.Y(29, 1) == 250, c.outline);
        EXPECT_EQ(picture.Y(29, 8) == 118, c.line);
        EXPECT_EQ(picture.Y(29, 15) == 250, c.quad);
        EXPECT_EQ(picture.Y(2, 20) == 118, c.label);
        EXPECT_EQ(picture.Y(4, 20), kBackLuma);
    }
}

// Counts, widths and selections are written straight into the fields, past the checks of the
// setters, so the drawing code has to bound every count by its table on its own. The values
// include 9, the length of the arrow's points, and others on either side of plausible table sizes.
TEST(PlaneDrawing, SurvivesHostileTables) {
    const int32_t counts[] = {INT_MIN, -1, 0, 1, 9, 15, 16, 99, INT_MAX};
    for (RectDrawMode mode : {DRAW_OUTLINES, DRAW_LINES, DRAW_QUADS, DRAW_AC_GRID, DRAW_WB_GRID}) {
        for (int32_t count : counts) {
            OverlayTables tables;
            tables.drawMode = mode;
            tables.drawText = true;
            tables.acOn = tables.wbOn = true;
            tables.widths = {.thick = INT_MAX, .thin = count};
            tables.maxOutline = count;
            tables.labelCount = count;
            for (OutlineItem& item : tables.outlines)
                item = {.selected = true,
                        .used = true,
                        .points = {{{INT_MIN, 0}, {INT_MAX, 5}, {3, INT_MAX}, {-1, -1}}}};
            for (PolylineItem& item : tables.lines) item = {.count = count, .used = true};
            for (PolygonItem& item : tables.polygons) item = {.count = count, .used = true};
            for (GridOverlay* grid : {&tables.acGrid, &tables.wbGrid}) {
                grid->columns = grid->rows = count;
                grid->selection = {0, 0, count, count};
            }
            // 64 bytes hold 16 pixels of one row, so a width of 16 just fits, 99 asks for more
            // than there is, and zero or less has no pixels. The position is at the extremes as
            // well, so moving the label inside must not overflow.
            for (TextSlot& slot : tables.labels)
                slot = {.x = INT_MIN,
                        .y = INT_MAX,
                        .width = count,
                        .height = 1,
                        .shown = true,
                        .bits = std::vector<uint8_t>(64, 0xFF)};
            tables.texts = {};
            tables.texts[0] = Glyph(INT_MAX, INT_MAX, {"##", "##"});
            TestPicture picture(16, 12);
            DrawOverlays(picture.Planes(), tables);
            EXPECT_TRUE(picture.GuardsIntact()) << "mode " << mode << " count " << count;
        }
    }
}

// The setters drop a write whose index is outside the table, and give no sign of it. The boundary
// values matter most: kRegionTableSize and kQuadCount are one past the last entry.
TEST(PlaneDrawing, KeepsTableWritesInsideTheTables) {
    OverlayTables tables;
    const std::array<Point, 4> points{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
    for (int index : {-1, kRegionTableSize, INT_MAX, INT_MIN}) tables.SetOutline(index, points, true);
    EXPECT_TRUE(
        std::none_of(tables.outlines.begin(), tables.outlines.end(), [](const auto& o) { return o.used; }));

    const Point corners[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // A region takes two to four corners: one or five are refused, as are the indices on either
    // side of the table, and the entry stays unused. Four corners plus the repeated first one need
    // five places, hence points[4].
    tables.SetPolygon(0, std::span(corners, 1), false);
    tables.SetPolygon(0, std::span(corners, 5), false);
    tables.SetPolygon(-1, std::span(corners, 3), false);
    tables.SetPolygon(kQuadCount, std::span(corners, 3), false);
    EXPECT_TRUE(
        std::none_of(tables.polygons.begin(), tables.polygons.end(), [](const auto& p) { return p.used; }));
    tables.SetPolygon(3, std::span(corners, 4), true);
    EXPECT_EQ(tables.polygons[3].count, 4);
    EXPECT_EQ(tables.polygons[3].points[4], corners[0]);

    // Clearing follows the mode and keeps the selected flag.
    tables.SetOutline(7, points, true);
    // ClearItem picks its table by drawMode, so the same index means another item after a mode
    // change. In DRAW_QUADS index 7 is past the regions and must not fall through to outline 7.
    // Clearing resets used and leaves selected as it was.
    tables.drawMode = DRAW_QUADS;
    tables.ClearItem(7);  // no such region
    tables.ClearItem(-1);
    EXPECT_TRUE(tables.outlines[7].used);
    tables.ClearItem(3);
    EXPECT_FALSE(tables.polygons[3].used);
    EXPECT_TRUE(tables.polygons[3].selected);
    tables.drawMode = DRAW_PLAIN_OUTLINES;
    for (int index : {INT_MIN, -1, kRegionTableSize, INT_MAX}) tables.ClearItem(index);
    EXPECT_TRUE(tables.outlines[7].used);
    tables.ClearItem(7);
    EXPECT_FALSE(tables.outlines[7].used);
    EXPECT_TRUE(tables.outlines[7].selected);

    tables.acGrid = Grid(2, 2, 16, 12, {0, 0, 1, 1});
    tables.wbGrid = Grid(2, 2, 16, 12, {0, 0, 1, 1});
    // In a grid mode only an index of 0 is tried as valid: -1 leaves the selection alone and 0
    // resets it to the default. The grid of the other mode keeps its cells.
    tables.drawMode = DRAW_WB_GRID;
    tables.ClearItem(-1);
    EXPECT_EQ(tables.wbGrid.selection, (GridSelection{0, 0, 1, 1}));
    tables.ClearItem(0);
    EXPECT_EQ(tables.wbGrid.selection, GridSelection{});
    EXPECT_EQ(tables.acGrid.selection, (GridSelection{0, 0, 1, 1}));
}

// The expected thin width is the video width divided by 640, rounded down and at least 3, and
// thick is twice that: 2560 gives 4 and 8, while 2400 still gives 3 and 6. The font weight goes up
// by 100 for each full 480 pixels, within 400 to 900, so 3840 gives 800. A zero or negative width
// gets the minimum values.
TEST(PlaneDrawing, WidensLinesAndBoldensLabelsWithTheVideo) {
    const struct {
        int videoWidth;
        LineWidths widths;
    } cases[] = {
        {0, {6, 3, 400}},     {-1920, {6, 3, 400}}, {640, {6, 3, 400}},
        {1920, {6, 3, 400}},  {2400, {6, 3, 500}},  {2560, {8, 4, 500}},
        {3840, {12, 6, 800}}, {4320, {12, 6, 900}}, {INT_MAX, {6710886, 3355443, 900}},
    };
    for (const auto& c : cases) {
        OverlayTables tables;
        tables.SetLineWidths(c.videoWidth);
        EXPECT_EQ(tables.widths.thick, c.widths.thick) << c.videoWidth;
        EXPECT_EQ(tables.widths.thin, c.widths.thin) << c.videoWidth;
        EXPECT_EQ(tables.widths.fontWeight, c.widths.fontWeight) << c.videoWidth;
    }
}

// A grid of n columns has n + 1 boundary lines, hence the inclusive end. The grid must have been
// built by SetReso for the values to mean anything.
std::vector<int32_t> ColumnEdges(const GridOverlay& grid) {
    std::vector<int32_t> edges;
    for (int k = 0; k <= grid.columns; ++k) edges.push_back(grid.columnLines[k].from.x);
    return edges;
}

// The remainder goes to the first cells, one pixel each: 1282 / 4 is 320 with 2 left over, so the
// columns are 321, 321, 320 and 320 wide. With 3 pixels for 5 columns, three get one pixel and two
// are empty. A negative width counts as zero.
TEST(GridDrawing, SplitsTheInputWithTheWiderCellsFirst) {
    GridOverlay grid;
    ASSERT_TRUE(grid.SetReso(4, 3, 1282, 720));
    EXPECT_EQ(ColumnEdges(grid), (std::vector<int32_t>{0, 321, 642, 962, 1282}));
    EXPECT_EQ(grid.rowLines[3].from.y, 720);
    ASSERT_TRUE(grid.SetReso(5, 1, 3, 0));
    EXPECT_EQ(ColumnEdges(grid), (std::vector<int32_t>{0, 1, 2, 3, 3, 3}));
    ASSERT_TRUE(grid.SetReso(2, 1, -40, 10));  // an input not yet known
    EXPECT_EQ(ColumnEdges(grid), (std::vector<int32_t>{0, 0, 0}));

    // A refused resolution must leave the counts and the selection as they were, so a grid in use
    // survives a bad request. Zero and 18 cells are tried in each direction separately.
    grid.SetReso(4, 3, 1282, 720);
    grid.SetRect({1, 1, 2, 2});
    for (const auto& [columns, rows] :
         {std::pair{0, 3}, {4, 0}, {18, 3}, {4, 18}, {-1, -1}, {INT_MAX, INT_MIN}}) {
        EXPECT_FALSE(grid.SetReso(columns, rows, 1282, 720));
    }
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.selection, (GridSelection{1, 1, 2, 2}));
}

// Boundaries past the grid are stored as its last one, but negative numbers are stored as given. A
// selection without area is therefore kept in the grid while SetRect returns nothing: {9, 0, 12,
// 3} becomes {4, 0, 4, 3}, with no columns between its ends.
TEST(GridDrawing, SelectsCellsWithinTheGrid) {
    const struct {
        const char* name;
        GridSelection cells, stored;
        std::optional<PixelEdges> edges;
    } cases[] = {
        {"one cell", {1, 1, 2, 2}, {1, 1, 2, 2}, PixelEdges{321, 240, 642, 480}},
        {"the whole grid", {0, 0, 4, 3}, {0, 0, 4, 3}, PixelEdges{0, 0, 1282, 720}},
        {"beyond the grid: to its last boundary",
         {2, 1, 99, INT_MAX},
         {2, 1, 4, 3},
         PixelEdges{642, 240, 1282, 720}},
        {"nothing selected", {-1, -1, -2, -2}, {-1, -1, -2, -2}, std::nullopt},
        {"no columns", {2, 0, 2, 3}, {2, 0, 2, 3}, std::nullopt},
        {"a negative first boundary", {-1, 0, 2, 3}, {-1, 0, 2, 3}, std::nullopt},
        {"starting past the grid", {9, 0, 12, 3}, {4, 0, 4, 3}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridOverlay grid;
        grid.SetReso(4, 3, 1282, 720);
        EXPECT_EQ(grid.SetRect(c.cells), c.edges);
        EXPECT_EQ(grid.selection, c.stored);
        if (!c.edges) continue;
        // A successful selection also trims the lines to the selected area: column lines run from
        // its top to its bottom and row lines from its left to its right. That is why DrawGrid
        // shows lines around the chosen cells and not across the whole picture.
        for (int k = c.stored.columnFirst; k <= c.stored.columnLast; ++k) {
            EXPECT_EQ(grid.columnLines[k].from.y, c.edges->top);
            EXPECT_EQ(grid.columnLines[k].to.y, c.edges->bottom);
        }
        for (int k = c.stored.rowFirst; k <= c.stored.rowLast; ++k) {
            EXPECT_EQ(grid.rowLines[k].from.x, c.edges->left);
            EXPECT_EQ(grid.rowLines[k].to.x, c.edges->right);
        }
    }
    GridOverlay unbuilt;
    EXPECT_FALSE(unbuilt.SetRect({0, 0, 1, 1}));
    // Counts written straight into the fields cannot take the lines past their table.
    GridOverlay forged;
    // SetReso would refuse 1000 cells, so the fields are set directly. The selection is cut to
    // kMaxGridCells, and the edges come out as a value of all zeros, not as no value, because the
    // lines were never laid out.
    forged.columns = forged.rows = 1000;
    EXPECT_EQ(forged.SetRect({0, 0, 1000, 1000}), PixelEdges{});
    EXPECT_EQ(forged.selection, (GridSelection{0, 0, kMaxGridCells, kMaxGridCells}));
    EXPECT_FALSE(forged.Snap({0, 0, 10, 10}));
}

// Left and top go down to the boundary at or before them, right and bottom up to the one at or
// after them. On columns 0, 321, 642, 962 and 1282, the span 300 to 700 becomes 0 to 962; edges
// already on a boundary stay. Anything outside the picture ends at its first or last boundary.
TEST(GridDrawing, SnapsOutwardToTheNearestBoundaries) {
    const struct {
        const char* name;
        PixelEdges edges;
        std::optional<PixelEdges> snapped;
        GridSelection selection;
    } cases[] = {
        {"on the boundaries already", {321, 240, 642, 480}, PixelEdges{321, 240, 642, 480}, {1, 1, 2, 2}},
        {"inside cells", {300, 10, 700, 250}, PixelEdges{0, 0, 962, 480}, {0, 0, 3, 2}},
        {"past the picture", {1000, 500, 5000, 9000}, PixelEdges{962, 480, 1282, 720}, {3, 2, 4, 3}},
        {"before it", {-50, -50, 1, 1}, PixelEdges{0, 0, 321, 240}, {0, 0, 1, 1}},
        {"beyond the last boundary", {1282, 0, 1400, 100}, std::nullopt, {4, 0, 0, 1}},
    };
    // The selection is checked even where nothing is returned: a rectangle starting at 1282 finds
    // no boundary to its right and leaves columns 4 to 0, an empty range. A missing result thus
    // does not mean that the selection is unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridOverlay grid;
        grid.SetReso(4, 3, 1282, 720);
        EXPECT_EQ(grid.Snap(c.edges), c.snapped);
        EXPECT_EQ(grid.selection, c.selection);
    }
    // Nothing changes without a grid or for an empty rectangle.
    for (const PixelEdges& empty :
         {PixelEdges{5, 0, 5, 10}, PixelEdges{0, 10, 10, 10}, PixelEdges{9, 0, 1, 10}}) {
        GridOverlay grid;
        grid.SetReso(4, 3, 1282, 720);
        EXPECT_FALSE(grid.Snap(empty));
        EXPECT_EQ(grid.selection, GridSelection{});
    }
    GridOverlay unbuilt;
    EXPECT_FALSE(unbuilt.Snap({0, 0, 10, 10}));
    EXPECT_EQ(unbuilt.selection, GridSelection{});
}

// Update compares with the edges of the call before, not with the first ones: going from b back to
// a counts as a change again. The first call only stores its edges and reports nothing, so a
// report object has to live as long as the tool it serves.
TEST(GridDrawing, ReportsEachChangeButTheFirst) {
    GridChangeReport report;
    const PixelEdges a{0, 0, 321, 240}, b{321, 0, 642, 240};
    EXPECT_FALSE(report.Update(a));  // the tool's own first snap
    EXPECT_FALSE(report.Update(a));
    EXPECT_TRUE(report.Update(b));
    EXPECT_FALSE(report.Update(b));
    EXPECT_TRUE(report.Update(a));
}

}  // namespace
