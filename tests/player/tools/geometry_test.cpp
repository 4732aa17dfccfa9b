#include "player/tools/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "player/tools/shape_geometry.h"
#include "player/tools/zoom_geometry.h"

// Readable failures. Static, so that no other test's printer of the same types collides with them.
static void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
static void PrintTo(const Box& b, std::ostream* out) {
    *out << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}
static void PrintTo(const Diagonal& d, std::ostream* out) {
    PrintTo(d.start, out);
    *out << "-";
    PrintTo(d.end, out);
}

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr Extent kHd{1280, 720};
constexpr Point kMargin{5, 5};  // at a scale of 10000

// The rectangle that most cases grab: 200 x 100 pixels.
constexpr Point kTopLeft{100, 100};
constexpr Point kBottomRight{300, 200};

TEST(RegionGeometry, PageUnitsBecomePixelsAndBack) {
    struct Case {
        int32_t value;
        int32_t size;
        int32_t pixels;
        int32_t rounded;
    };
    // clang-format off
    const Case cases[] = {
        {10000, 1280, 1280, 1280},
        {3333, 1280, 426, 427},
        {-1, 1280, 0, 0},                 // toward zero
        {-3333, 1280, -426, -426},        // and so is the rounded one, after its bias
        {5000, 0, 0, 0},                  // a frame of no size holds no position
        {kMax, kMax, kMax, kMax},         // beyond int32: the nearest int32
        {kMin, kMax, kMin, kMin},
        {1000000, 2560, 256000, 256000},  // 32-bit products overflow here
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(PageToPixels(c.value, c.size), c.pixels) << c.value << " of " << c.size;
        EXPECT_EQ(PageToPixelsRounded(c.value, c.size), c.rounded) << c.value << " of " << c.size;
    }

    EXPECT_EQ(PixelsToPage(1280, 1280), 10000);
    EXPECT_EQ(PixelsToPage(426, 1280), 3328);
    EXPECT_EQ(PixelsToPage(300000, 1280), 2343750);  // 32-bit products overflow here
    EXPECT_EQ(PixelsToPage(kMax, 1), kMax);
    EXPECT_EQ(PixelsToPage(100, 0), 0);
    EXPECT_EQ(PixelsToPage(100, -5), 0);

    // The camera's alignment: columns even, rows multiples of 4.
    EXPECT_EQ(AlignForCamera({427, 243}), (Point{426, 240}));
    EXPECT_EQ(PointToPage(AlignForCamera({427, 243}), kHd), (Point{3328, 3333}));
    EXPECT_EQ(PointToPixels({5000, 10000}, kHd), (Point{640, 720}));
}

TEST(RegionGeometry, PageBoxesMeetWhereTheirPixelsMeet) {
    const EditRect whole = PageBoxToRect({0, 0, 10000, 10000}, kHd);
    EXPECT_TRUE(whole.used);
    EXPECT_EQ(whole.p1, (Point{0, 0}));
    EXPECT_EQ(whole.p4, (Point{1280, 720}));
    EXPECT_EQ(whole.p2, (Point{0, 720}));
    EXPECT_EQ(whole.p3, (Point{1280, 0}));
    EXPECT_EQ(RectToPage(whole.p1, whole.p4, kHd), (Box{0, 0, 10000, 10000}));

    // The right edge comes from x + w: 853, where left plus a converted width would give 852.
    const EditRect third = PageBoxToRect({3333, 0, 3334, 10000}, kHd);
    EXPECT_EQ(third.p1.x, 426);
    EXPECT_EQ(third.p4.x, 853);
    EXPECT_EQ(PageBoxToRectRounded({3333, 0, 3334, 10000}, kHd).p1.x, 427);

    // x + w beyond int32.
    const EditRect far = PageBoxToRect({kMax, 0, kMax, 10}, kHd);
    EXPECT_EQ(far.p1.x, static_cast<int32_t>(int64_t{kMax} * 1280 / 10000));
    EXPECT_EQ(far.p4.x, static_cast<int32_t>(2 * int64_t{kMax} * 1280 / 10000));
    EXPECT_EQ(PageBoxToRectRounded({kMin, kMax, kMin, kMax}, {kMax, kMax}).p4, (Point{kMin, kMax}));

    // The digital zoom's rectangle as the page reads it.
    EXPECT_EQ(RectToPage({160, 120}, {480, 360}, {640, 480}), (Box{2500, 2500, 5000, 5000}));
    EXPECT_EQ(RectToPage({kMin, 0}, {kMax, 10}, {1, 1}), (Box{kMin, 0, kMax, 100000}));
    EXPECT_EQ(RectToPage({160, 120}, {480, 360}, {0, 0}), (Box{0, 0, 0, 0}));
}

TEST(RegionGeometry, PageBoxesAreCutAtTheFrameEdges) {
    struct Case {
        Box box;
        Box clamped;
    };
    const Case cases[] = {
        {{1000, 2000, 3000, 4000}, {1000, 2000, 3000, 4000}},
        {{9000, 9500, 1000, 500}, {9000, 9500, 1000, 500}},  // ends on the edge
        {{9000, 9500, 2000, 1000}, {9000, 9500, 1000, 500}},
        {{kMax, kMax, kMax, 5}, {kMax, kMax, 10000 - kMax, 10000 - kMax}},  // sums beyond int32
        {{kMin, 0, kMax, 0}, {kMin, 0, kMax, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampPageBox(c.box), c.clamped) << c.box.x;
}

TEST(RegionGeometry, WindowPointsBecomeVideoPoints) {
    struct Case {
        Point window;
        Scale scale;
        Point video;
    };
    const Case cases[] = {
        {{320, 240}, {10000, 10000}, {320, 240}},
        {{320, 240}, {20000, 15000}, {640, 360}},
        {{3, 3}, {15000, 15000}, {4, 4}},                            // truncated
        {{4000, 4000}, {81920000, 81920000}, {32768000, 32768000}},  // a 1-pixel window of a wide video
        {{kMax, kMin}, {kMax, kMax}, {kMax, kMin}},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowToVideo(c.window, c.scale), c.video) << c.window.x;

    EXPECT_EQ(WindowToVideoBySize({320, 240}, kHd, {640, 480}), (Point{640, 360}));
    EXPECT_EQ(WindowToVideoBySize({kMax, kMax}, {kMax, kMax}, {1, 1}), (Point{kMax, kMax}));
    EXPECT_EQ(WindowToVideoBySize({320, 240}, kHd, {0, -1}), (Point{0, 0}));

    EXPECT_EQ(HitMargin({10000, 10000}), kMargin);
    EXPECT_EQ(HitMargin({15000, 29999}), (Point{7, 14}));
    EXPECT_EQ(HitMargin({kMax, 0}), (Point{1073741, 0}));  // the 32-bit product overflows
}

TEST(RegionGeometry, CursorStaysInTheWindowAndItsLastPixelIsTheEdge) {
    struct Case {
        Point cursor;
        Point kept;
        bool inside;
    };
    const Extent window{640, 480};
    // clang-format off
    const Case cases[] = {
        {{0, 0}, {0, 0}, true},
        {{638, 478}, {638, 478}, true},
        {{639, 479}, {640, 480}, true},
        {{640, 480}, {640, 480}, true},
        {{-5, 10}, {0, 10}, false},
        {{700, 500}, {640, 480}, false},
        {{kMin, kMax}, {0, 480}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(CursorInWindow(c.cursor, window), c.kept) << c.cursor.x;
        EXPECT_EQ(InsideWindow(c.cursor, window), c.inside) << c.cursor.x;
    }
    EXPECT_EQ(CursorInWindow({5, 5}, {0, 0}), (Point{0, 0}));
}

TEST(RegionGeometry, MousePositionsInWindowUnits) {
    struct Case {
        Point press;
        Point cursor;
        Extent window;
        Diagonal area;
    };
    const Case cases[] = {
        {{101, 51}, {321, 241}, {640, 480}, {{1562, 1041}, {5000, 5000}}},  // even pixels first
        {{0, 0}, {641, 481}, {641, 481}, {{0, 0}, {10000, 10000}}},         // the odd far edge
        {{641, 481}, {641, 481}, {641, 481}, {{10000, 10000}, {10000, 10000}}},
        {{640, 0}, {641, 0}, {641, 481}, {{10000, 0}, {10000, 0}}},  // equal once on even pixels
        {{638, 0}, {641, 0}, {641, 481}, {{9953, 0}, {10000, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertMousePos(c.press, c.cursor, c.window), c.area) << c.press.x;
    EXPECT_FALSE(ConvertMousePos({1, 1}, {2, 2}, {0, 480}));
    EXPECT_FALSE(ConvertMousePos({1, 1}, {2, 2}, {640, -1}));
    // Large windows overflow the 32-bit product.
    EXPECT_EQ(ConvertMousePos({300000, 0}, {300000, 0}, {400000, 1}), (Diagonal{{7500, 0}, {7500, 0}}));
}

TEST(RegionGeometry, GridSnapsDownToWholeCells) {
    struct Case {
        GridSize grid;
        Extent cell;
    };
    // clang-format off
    const Case cases[] = {
        {{3, 3}, {426, 240}},
        {{0, 3}, {1, 1}},        // either count 0: no grid
        {{3, 0}, {1, 1}},
        {{2000, 3000}, {1, 1}},  // finer than the picture: single pixels
        {{-3, -3}, {426, 240}},  // a negative count snaps as its size
        {{kMin, -1}, {1, 720}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(SnapCell(kHd, c.grid), c.cell) << c.grid.columns;

    EXPECT_EQ(SnapToGrid({500, 500}, {426, 240}), (Point{426, 480}));
    EXPECT_EQ(SnapToGrid({425, 239}, {426, 240}), (Point{0, 0}));
    EXPECT_EQ(SnapToGrid({500, 500}, {1, 1}), (Point{500, 500}));
    EXPECT_EQ(SnapToGrid({500, 500}, {0, -4}), (Point{500, 500}));
    EXPECT_EQ(SnapToGrid({kMax, kMin}, {426, 240}), (Point{kMax / 426 * 426, kMin / 240 * 240}));
}

TEST(RegionGeometry, TwoPointsMakeARectangleInsideTheFrame) {
    struct Case {
        Point a;
        Point b;
        Diagonal kept;
    };
    // clang-format off
    const Case cases[] = {
        {{300, 200}, {100, 100}, {{100, 100}, {300, 200}}},
        {{-10, 800}, {1500, -5}, {{0, 0}, {1280, 720}}},
        {{1280, 720}, {0, 0}, {{0, 0}, {1280, 720}}},  // both edges belong to the frame
        {{50, 50}, {50, 50}, {{50, 50}, {50, 50}}},    // no minimum size
        {{kMin, kMin}, {kMax, kMax}, {{0, 0}, {1280, 720}}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(CalcStartEndPos(c.a, c.b, kHd), c.kept) << c.a.x;
    EXPECT_EQ(CalcStartEndPos({5, 5}, {10, 10}, {-1, -1}), (Diagonal{{0, 0}, {0, 0}}));

    const EditRect rect = RectOf({{100, 100}, {300, 200}});
    EXPECT_EQ(rect.p2, (Point{100, 200}));
    EXPECT_EQ(rect.p3, (Point{300, 100}));
}

TEST(RegionGeometry, CalcRegionPosKeepsABoxInsideAtEveryEdge) {
    struct Case {
        Point topLeft;
        Extent size;
        Point placed;
    };
    const Case cases[] = {
        {{500, 300}, {200, 100}, {500, 300}},
        {{-1, 300}, {200, 100}, {0, 300}},
        {{500, -40}, {200, 100}, {500, 0}},
        {{1081, 300}, {200, 100}, {1080, 300}},  // right: stops at W - width
        {{1080, 620}, {200, 100}, {1080, 620}},  // exactly at both limits
        {{500, 621}, {200, 100}, {500, 620}},
        {{-5, 9999}, {200, 100}, {0, 620}},
        {{10, 10}, {1500, 800}, {0, 0}},  // larger than the frame: from 0
        {{-10, -10}, {1500, 800}, {0, 0}},
        {{kMax, kMax}, {kMax, kMax}, {0, 0}},
        {{kMax, kMin}, {kMin, 0}, {kMax, 0}},  // a width below zero: limits beyond int32
    };
    for (const Case& c : cases) EXPECT_EQ(CalcRegionPos(c.topLeft, c.size, kHd), c.placed) << c.topLeft.x;
}

TEST(RegionGeometry, PressesHitInsideEdgesAndCornersWithinTheMargins) {
    struct Case {
        Point press;
        RectPart part;
    };
    const Case cases[] = {
        {{96, 150}, RECT_LEFT},   // 4 pixels outside
        {{95, 150}, RECT_MISS},   // 5 pixels: the margin is strict
        {{105, 150}, RECT_MISS},  // one margin inside: neither inside nor the edge
        {{104, 150}, RECT_LEFT},         {{106, 150}, RECT_INSIDE},
        {{294, 194}, RECT_INSIDE},       {{303, 150}, RECT_RIGHT},
        {{200, 97}, RECT_TOP},           {{200, 204}, RECT_BOTTOM},
        {{100, 100}, RECT_TOP_LEFT},     {{96, 96}, RECT_TOP_LEFT},
        {{96, 95}, RECT_MISS},  // the edges reach a margin beyond the corner, strictly
        {{100, 200}, RECT_BOTTOM_LEFT},  {{300, 100}, RECT_TOP_RIGHT},
        {{300, 200}, RECT_BOTTOM_RIGHT}, {{600, 600}, RECT_MISS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitRect(c.press, kTopLeft, kBottomRight, kMargin), c.part)
            << c.press.x << ", " << c.press.y;
    }
    // A rectangle thinner than the margins: both its sides at once.
    EXPECT_EQ(HitRect({102, 150}, {100, 100}, {104, 200}, kMargin), RECT_OPPOSITE_EDGES);
    EXPECT_EQ(HitRect({150, 102}, {100, 100}, {200, 104}, kMargin), RECT_OPPOSITE_EDGES);
    // Edges and margins at the ends of int32.
    EXPECT_EQ(HitRect({0, 0}, {kMin, kMin}, {kMax, kMax}, {kMax, kMax}), RECT_MISS);
    EXPECT_EQ(HitRect({0, 0}, {kMin, kMin}, {kMax, kMax}, {1, 1}), RECT_INSIDE);
    EXPECT_EQ(HitRect({kMax, 0}, {kMin, kMin}, {kMax, kMax}, {1, 1}), RECT_RIGHT);
}

TEST(RegionGeometry, AGrabbedPartFollowsTheDrag) {
    struct Case {
        RectPart part;
        Point to;
        CursorKind cursor;
        Diagonal dragged;
    };
    const Case cases[] = {
        {RECT_TOP_LEFT, {50, 60}, CURSOR_SIZE_NWSE, {{50, 60}, {300, 200}}},
        {RECT_BOTTOM_LEFT, {50, 260}, CURSOR_SIZE_NESW, {{50, 100}, {300, 260}}},
        {RECT_TOP_RIGHT, {350, 60}, CURSOR_SIZE_NESW, {{100, 60}, {350, 200}}},
        {RECT_BOTTOM_RIGHT, {350, 260}, CURSOR_SIZE_NWSE, {{100, 100}, {350, 260}}},
        {RECT_LEFT, {50, 999}, CURSOR_SIZE_WE, {{50, 100}, {300, 200}}},
        {RECT_LEFT, {400, 0}, CURSOR_SIZE_WE, {{300, 100}, {400, 200}}},  // past the other side
        {RECT_RIGHT, {350, 999}, CURSOR_SIZE_WE, {{100, 100}, {350, 200}}},
        {RECT_TOP, {999, 60}, CURSOR_SIZE_NS, {{100, 60}, {300, 200}}},
        {RECT_BOTTOM, {999, 260}, CURSOR_SIZE_NS, {{100, 100}, {300, 260}}},
        {RECT_BOTTOM, {0, 5000}, CURSOR_SIZE_NS, {{100, 100}, {300, 720}}},   // kept in the frame
        {RECT_INSIDE, {250, 170}, CURSOR_MOVE, {{200, 120}, {400, 220}}},     // pressed at (150, 150)
        {RECT_INSIDE, {1250, 170}, CURSOR_MOVE, {{1080, 120}, {1280, 220}}},  // stops at W - 200
    };
    for (const Case& c : cases) {
        const RectGrab grab = GrabRect(c.part, kTopLeft, kBottomRight, {150, 150});
        EXPECT_EQ(grab.state, c.cursor) << c.part;
        if (c.part != RECT_INSIDE) {
            EXPECT_EQ(ResizeCursor(c.part), c.cursor) << c.part;
        }
        EXPECT_EQ(DragRect(grab, c.to, kHd), c.dragged) << c.part << " to " << c.to.x << ", " << c.to.y;
    }
    for (const RectPart part : {RECT_MISS, RECT_OPPOSITE_EDGES}) {
        EXPECT_EQ(GrabRect(part, kTopLeft, kBottomRight, {150, 150}), RectGrab{}) << part;
        EXPECT_FALSE(DragRect(GrabRect(part, kTopLeft, kBottomRight, {150, 150}), {0, 0}, kHd));
    }

    const RectGrab created = StartRect({426, 240});
    EXPECT_EQ(created.state, CURSOR_CREATE);
    EXPECT_EQ(DragRect(created, {100, 900}, kHd), (Diagonal{{100, 240}, {426, 720}}));

    // A move measured from int32's ends.
    const RectGrab wide = GrabRect(RECT_INSIDE, {kMin, kMin}, {kMax, kMax}, {kMax, kMax});
    EXPECT_EQ(DragRect(wide, {0, 0}, kHd), (Diagonal{{0, 0}, {kMax, kMax}}));
}

TEST(RegionGeometry, GridRectanglesStepByWholeCellsWithinTheGrid) {
    // A 640 x 480 window over 1280 x 720 on a 4 x 3 grid: window cells of 160 x 160 pixels, video
    // cells of 320 x 240. The rectangle covers columns 1-2 and row 1.
    const Extent window{640, 480};
    const GridSize grid{4, 3};
    const Point from{320, 240};
    const Point to{960, 480};
    struct Case {
        Point moved;
        Box cells;
        bool stepped;
    };
    const Case cases[] = {
        {{100, 100}, {1, 1, 2, 1}, false}, {{170, 0}, {2, 1, 2, 1}, true},
        {{330, 0}, {2, 1, 2, 1}, true},  // the right edge stops at the last column
        {{-170, 0}, {0, 1, 2, 1}, true},   {{-400, -400}, {0, 0, 2, 1}, true},
        {{0, 160}, {1, 2, 2, 1}, true},    {{kMax, kMin}, {2, 0, 2, 1}, true},
    };
    for (const Case& c : cases) {
        const auto step = StepGridRect({0, 0}, c.moved, window, kHd, grid, from, to);
        ASSERT_TRUE(step) << c.moved.x;
        EXPECT_EQ(step->cells, c.cells) << c.moved.x << ", " << c.moved.y;
        EXPECT_EQ(step->stepped, c.stepped) << c.moved.x << ", " << c.moved.y;
    }
    EXPECT_EQ(StepGridRect({kMin, kMax}, {kMax, kMin}, window, kHd, grid, from, to)->cells,
              (Box{2, 0, 2, 1}));

    // Before there is a grid, nothing moves.
    EXPECT_FALSE(StepGridRect({0, 0}, {500, 0}, window, kHd, {0, 3}, from, to));
    EXPECT_FALSE(StepGridRect({0, 0}, {500, 0}, window, kHd, {4, -1}, from, to));
    // A grid finer than the window and the picture steps by pixels; a rectangle larger than the grid
    // is cut to it and starts at its first column.
    const auto fine = StepGridRect({0, 0}, {3, 0}, {10, 10}, {20, 8}, {17, 17}, {0, 0}, {20, 8});
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->cells, (Box{0, 0, 17, 8}));
}

TEST(ShapeGeometry, SegmentsCrossOnlyStrictlyInsideBoth) {
    struct Case {
        Point a1, a2, b1, b2;
        bool cross;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {{0, 0}, {10, 3}, {0, 3}, {10, 0}, true},      // at a fraction of a pixel
        {{0, 0}, {10, 10}, {10, 10}, {20, 0}, false},  // touching at an end
        {{0, 0}, {10, 10}, {0, 10}, {5, 5}, false},    // one ends on the other
        {{0, 5}, {10, 5}, {5, 0}, {5, 10}, false},     // a plus sign: level and upright
        {{5, 0}, {5, 10}, {0, 0}, {10, 10}, false},    // upright
        {{0, 10}, {10, 0}, {0, 5}, {10, 5}, false},    // level
        {{5, 5}, {5, 5}, {0, 10}, {10, 0}, false},     // of no length
        {{0, 0}, {10, 10}, {0, 1}, {10, 11}, false},   // parallel
        {{0, 0}, {10, 10}, {5, 5}, {15, 15}, false},   // overlapping on one line
        {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsCross(c.a1, c.a2, c.b1, c.b2), c.cross) << c.a1.x << ", " << c.a1.y;
        EXPECT_EQ(SegmentsCross(c.b1, c.b2, c.a1, c.a2), c.cross) << c.a1.x << ", " << c.a1.y;
    }
}

TEST(ShapeGeometry, ConvexFourthPointNeedsStrictConvexity) {
    struct Case {
        Point p1, p2, p3, q;
        bool convex;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {0, 10}, {-10, 5}, true},
        {{0, 0}, {10, 0}, {0, 10}, {10, 10}, false},  // it would cross itself
        {{0, 0}, {10, 0}, {0, 10}, {0, 20}, false},   // on the line through p1 and p3
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, true},
        {{0, 10}, {10, 10}, {10, 0}, {0, 0}, true},  // the other way round
        {{0, 0}, {10, 0}, {10, 10}, {5, 5}, false},  // concave
        {{0, 0}, {5, 0}, {10, 0}, {5, 5}, false},    // three on a line
        {{0, 0}, {0, 0}, {10, 10}, {0, 10}, false},
        {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}, true},  // products beyond 64 bits
        {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMax - 1, kMax - 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvexFourthPoint(c.p1, c.p2, c.p3, c.q), c.convex) << c.q.x << ", " << c.q.y;
    }
}

TEST(ShapeGeometry, PointInQuadByTheEvenOddRule) {
    struct Case {
        Point q;
        bool inside;
    };
    const Quad square = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
    const Case onSquare[] = {
        {{5, 5}, true},   {{0, 5}, true},   {{10, 5}, false},  // the ray meets only the right edge
        {{5, 0}, true},   {{5, 10}, true},  {{0, 0}, true},   {{10, 10}, false},
        {{-1, 5}, false}, {{11, 5}, false}, {{5, 11}, false},
    };
    for (const Case& c : onSquare) {
        EXPECT_EQ(PointInQuad(c.q, square[0], square[1], square[2], square[3]), c.inside)
            << c.q.x << ", " << c.q.y;
    }
    // Level with a corner to their right, points count it for both its edges.
    const Quad diamond = {{{0, 5}, {5, 0}, {10, 5}, {5, 10}}};
    const Case onDiamond[] = {
        {{5, 4}, true}, {{5, 6}, true}, {{5, 5}, false}, {{-1, 5}, false}, {{0, 0}, false}};
    for (const Case& c : onDiamond) {
        EXPECT_EQ(PointInQuad(c.q, diamond[0], diamond[1], diamond[2], diamond[3]), c.inside)
            << c.q.x << ", " << c.q.y;
    }
    EXPECT_TRUE(PointInQuad({0, 0}, {kMin, kMin}, {kMin, kMax}, {kMax, kMax}, {kMax, kMin}));
    EXPECT_FALSE(PointInQuad({3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}));
}

TEST(ShapeGeometry, QuadsKeepTheirCornersAndConvexity) {
    const Quad square = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const EditRect stored = QuadRect(square);
    EXPECT_EQ(stored.p1, square[0]);
    EXPECT_EQ(stored.p3, square[1]);
    EXPECT_EQ(stored.p4, square[2]);
    EXPECT_EQ(stored.p2, square[3]);
    EXPECT_EQ(stored.extra, -1);
    EXPECT_EQ(QuadCorners(stored), square);

    const EditRect line = LineRect({1, 2}, {3, 4}, 2);
    EXPECT_EQ(line.p1, (Point{1, 2}));
    EXPECT_EQ(line.p4, (Point{3, 4}));
    EXPECT_EQ(line.p2, Point{});
    EXPECT_EQ(line.p3, Point{});
    EXPECT_EQ(line.extra, 2);

    const Quad bowTie = {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}};
    const Quad upright = {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}};  // its diagonals are level and upright
    EXPECT_TRUE(DiagonalsCross(square));
    EXPECT_FALSE(DiagonalsCross(bowTie));
    EXPECT_FALSE(DiagonalsCross(upright));
    EXPECT_FALSE(OppositeEdgesCross(square));
    EXPECT_TRUE(OppositeEdgesCross(bowTie));

    struct Case {
        size_t corner;
        Point to;
        bool convex;
    };
    const Case moves[] = {
        {0, {-5, -5}, true}, {0, {15, 15}, false}, {1, {20, 0}, true},
        {2, {5, 5}, false},  {3, {0, 20}, true},   {3, {10, 20}, false},
    };
    for (const Case& m : moves) EXPECT_EQ(ConvexWithCorner(square, m.corner, m.to), m.convex) << m.corner;
    // A cover's corner that makes a kite with an upright diagonal is convex, yet its diagonals cross
    // nothing: a PTZ cover keeps the corner where it was.
    const Quad cover = {{{4, 0}, {10, 4}, {5, 10}, {0, 5}}};
    EXPECT_TRUE(ConvexWithCorner(cover, 0, {5, 0}));
    EXPECT_FALSE(DiagonalsCrossWithCorner(cover, 0, {5, 0}));
    EXPECT_TRUE(DiagonalsCrossWithCorner(cover, 0, {3, -1}));
    EXPECT_FALSE(DiagonalsCrossWithCorner(cover, 2, {12, 2}));  // it would fold in at Q1

    EXPECT_TRUE(OffLineThrough({0, 0}, {10, 10}, {5, 6}));
    EXPECT_FALSE(OffLineThrough({0, 0}, {10, 10}, {20, 20}));
    EXPECT_FALSE(OffLineThrough({3, 3}, {3, 3}, {7, 9}));  // no line through one point
    EXPECT_TRUE(OffLineThrough({kMin, kMin}, {kMax, kMax}, {kMin, kMax}));
}

TEST(ShapeGeometry, CornersAreHitWithinTheMargins) {
    const Point corners[] = {{100, 100}, {104, 104}, {300, 300}};
    EXPECT_EQ(NearCorner({103, 103}, corners, kMargin), 0U);  // the first one that is near
    EXPECT_EQ(NearCorner({108, 108}, corners, kMargin), 1U);
    EXPECT_EQ(NearCorner({295, 300}, corners, kMargin), std::nullopt);
    EXPECT_EQ(NearCorner({296, 304}, corners, kMargin), 2U);
    EXPECT_FALSE(NearPoint({0, 0}, {kMin, kMin}, {kMax, kMax}));
    EXPECT_TRUE(NearPoint({kMax, kMin}, {kMax - 4, kMin + 4}, kMargin));
}

TEST(ShapeGeometry, DirectionMarkerBoundsTheCrossingSegment) {
    // Half-length 640 * 128 / 2048 = 40 across a line of slope 1/2: a box 2 * 17.9 by 2 * 35.8.
    const auto marker = DirectionMarker({100, 100}, {300, 200}, 640);
    ASSERT_TRUE(marker);
    EXPECT_EQ(*marker, (Quad{{{182, 114}, {182, 185}, {217, 185}, {217, 114}}}));
    // An upright line's marker is level: it has no inside.
    EXPECT_EQ(DirectionMarker({100, 100}, {100, 301}, 640),
              (Quad{{{60, 200}, {60, 200}, {140, 200}, {140, 200}}}));
    EXPECT_FALSE(DirectionMarker({100, 100}, {300, 100}, 640));
    EXPECT_TRUE(DirectionMarker({kMin, kMin}, {kMax, kMax}, kMax));
    EXPECT_EQ(DirectionMarker({0, 0}, {10, 10}, -640), (Quad{{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}));
}

TEST(ShapeGeometry, APressPicksALineNearItOrInItsMarker) {
    struct Case {
        Point a, b, press;
        bool hit;
    };
    const Case cases[] = {
        // Level: two margins across and beyond the ends, both included.
        {{100, 100}, {300, 100}, {200, 110}, true},
        {{100, 100}, {300, 100}, {200, 111}, false},
        {{100, 100}, {300, 100}, {90, 100}, true},
        {{100, 100}, {300, 100}, {89, 100}, false},
        // Upright: the same, and its marker holds nothing.
        {{100, 100}, {100, 300}, {110, 200}, true},
        {{100, 100}, {100, 300}, {111, 200}, false},
        {{100, 100}, {100, 300}, {100, 311}, false},
        // Slanted: four margins off it, two beyond its ends, or in the marker at its middle.
        {{0, 0}, {1000, 500}, {500, 255}, true},
        {{0, 0}, {1000, 500}, {500, 280}, true},   // 30 off the line, inside the marker
        {{0, 0}, {1000, 500}, {500, 340}, false},  // outside both
        {{0, 0}, {1000, 500}, {1010, 505}, true},
        {{0, 0}, {1000, 500}, {1015, 507}, false},
        {{0, 0}, {1000, 500}, {200, 121}, false},
        {{0, 0}, {1000, 500}, {200, 120}, true},
        {{kMin, kMin}, {kMax, kMax}, {0, 0}, true},  // products beyond 64 bits
        {{kMin, kMax}, {kMax, kMin}, {kMax, kMax}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineHitOnPress(c.press, c.a, c.b, kMargin, 1280), c.hit)
            << c.a.x << ", " << c.a.y << " to " << c.b.x << ", " << c.b.y << " at " << c.press.x << ", "
            << c.press.y;
    }
}

TEST(ShapeGeometry, HoverFindsALineBetweenItsEnds) {
    struct Case {
        Point a, b, pointer;
        LineHover hover;
    };
    const Case cases[] = {
        {{100, 100}, {300, 200}, {200, 150}, LINE_HOVER_ON},
        {{100, 100}, {300, 200}, {200, 160}, LINE_HOVER_ON},  // two margins off
        {{100, 100}, {300, 200}, {200, 161}, LINE_HOVER_OFF},
        {{100, 100}, {300, 200}, {100, 100}, LINE_HOVER_ON},   // its first end belongs to it
        {{100, 100}, {300, 200}, {300, 200}, LINE_HOVER_OFF},  // its far end does not
        {{300, 200}, {100, 100}, {300, 200}, LINE_HOVER_OFF},
        {{100, 100}, {100, 300}, {100, 5000}, LINE_HOVER_STOP},
        {{100, 100}, {100, 300}, {101, 200}, LINE_HOVER_OFF},
        {{100, 100}, {300, 100}, {200, 100}, LINE_HOVER_OFF},  // a level line spans no row
        {{kMin, kMin}, {kMax, kMax}, {0, 0}, LINE_HOVER_ON},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineHoverTest(c.pointer, c.a, c.b, kMargin), c.hover)
            << c.a.x << ", " << c.a.y << " to " << c.b.x << ", " << c.b.y << " at " << c.pointer.x << ", "
            << c.pointer.y;
    }
}

TEST(ShapeGeometry, ShapesMoveWithTheirBoxInsideTheFrame) {
    const Point area[] = {{100, 100}, {300, 120}, {280, 200}, {120, 180}};
    const Quad right = MoveShape(area, {150, 150}, {1250, 150}, kHd);
    EXPECT_EQ(right, (Quad{{{1080, 100}, {1280, 120}, {1260, 200}, {1100, 180}}}));
    const Quad up = MoveShape(area, {150, 150}, {100, 0}, kHd);
    EXPECT_EQ(up, (Quad{{{50, 0}, {250, 20}, {230, 100}, {70, 80}}}));

    const Point line[] = {{300, 200}, {100, 100}};
    EXPECT_EQ(MoveShape(line, {0, 0}, {-500, 10}, kHd), (Quad{{{200, 210}, {0, 110}, Point{}, Point{}}}));
    EXPECT_EQ(MoveShape({}, {0, 0}, {5, 5}, kHd), Quad{});

    const Point huge[] = {{kMin, 0}, {kMax, 0}};
    EXPECT_EQ(MoveShape(huge, {0, 0}, {0, 0}, kHd), (Quad{{{0, 0}, {kMax, 0}, Point{}, Point{}}}));
}

TEST(ZoomGeometry, FactorsStayBetweenOneAndSixtyFour) {
    struct Case {
        double factor;
        double clamped;
    };
    const Case cases[] = {
        {0.5, 1.0},
        {2.5, 2.5},
        {100.0, 64.0},
        {-3.0, 1.0},
        {std::numeric_limits<double>::infinity(), 64.0},
        {-std::numeric_limits<double>::infinity(), 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampZoom(c.factor), c.clamped) << c.factor;

    // Twenty notches up: the layout follows for fourteen of them.
    double factor = 1.0;
    for (int notch = 1; notch <= 20; ++notch) {
        factor = ClampZoom(ZoomStep(factor, ZOOM_IN));
        EXPECT_EQ(LayoutTakesZoom(factor), notch <= 14) << notch;
    }
    EXPECT_NEAR(factor, 6.7275, 1e-4);
    EXPECT_EQ(ClampZoom(ZoomStep(1.0, ZOOM_OUT)), 1.0);
    EXPECT_DOUBLE_EQ(ZoomStep(2.0, ZOOM_OUT), 2.0 / 1.1);
    EXPECT_EQ(ZoomStep(2.0, 2), 2.0);

    EXPECT_EQ(WheelDirection(120 << 16), ZOOM_IN);
    EXPECT_EQ(WheelDirection(static_cast<int32_t>(0xFF880000U)), ZOOM_OUT);
    EXPECT_EQ(WheelDirection(0), ZOOM_KEEP);
}

TEST(ZoomGeometry, ClicksAndDragsInWindowTerms) {
    const ZoomCentre middle = ZoomCentreOf({320, 120}, {640, 480});
    EXPECT_EQ(middle.x, 0.5F);
    EXPECT_EQ(middle.y, 0.25F);
    const ZoomCentre outside = ZoomCentreOf({700, -3}, {640, 480});
    EXPECT_EQ(outside.x, 1.0F);
    EXPECT_EQ(outside.y, 0.0F);
    const ZoomCentre empty = ZoomCentreOf({5, 5}, {0, 0});
    EXPECT_EQ(empty.x, 0.5F);
    EXPECT_EQ(empty.y, 0.5F);

    struct Case {
        Point from, to;
        Scale scale;
        Point delta;
    };
    const Case cases[] = {
        {{100, 100}, {110, 95}, {20000, 20000}, {-20, 10}},
        {{0, 0}, {1, -1}, {15000, 15000}, {-1, 1}},       // toward zero
        {{0, 0}, {100, 0}, {81920000, 0}, {-819200, 0}},  // the 32-bit product overflows
        {{kMin, kMax}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoomDragDelta(c.from, c.to, c.scale), c.delta) << c.to.x;
}

TEST(ZoomGeometry, TheViewZoomsAtThePointerAndStaysInThePicture) {
    const ZoomView whole;
    EXPECT_EQ(ZoomSourceBox(whole, kHd), (Box{0, 0, 1280, 720}));

    struct Case {
        double factor;
        double fx, fy;
        Box source;
    };
    const Case fromWhole[] = {
        {2.0, 0.5, 0.5, {320, 180, 640, 360}},
        {2.0, 0.0, 0.0, {0, 0, 640, 360}},
        {2.0, 1.0, 1.0, {640, 360, 640, 360}},
        {2.0, 0.75, 0.25, {480, 90, 640, 360}},
        {2.0, -5.0, 9.0, {0, 360, 640, 360}},                                     // fractions kept in 0..1
        {2.0, std::nan(""), 0.5, {320, 180, 640, 360}},                           // as at the middle
        {100.0, 0.0, 0.0, {0, 0, 20, 11}},                                        // 64 at most
        {std::numeric_limits<double>::quiet_NaN(), 0.3, 0.3, {0, 0, 1280, 720}},  // 1
    };
    for (const Case& c : fromWhole) {
        EXPECT_EQ(ZoomSourceBox(ZoomAround(whole, kHd, c.factor, c.fx, c.fy), kHd), c.source) << c.factor;
    }

    // The picture point under the pointer stays under it: 320 + 0.25 * 640 = 480 = 400 + 0.25 * 320.
    const ZoomView twice = ZoomAround(whole, kHd, 2.0, 0.5, 0.5);
    const ZoomView four = ZoomAround(twice, kHd, 4.0, 0.25, 0.5);
    EXPECT_DOUBLE_EQ(four.left, 400.0);
    EXPECT_DOUBLE_EQ(four.top, 180.0 + 0.5 * 360.0 - 0.5 * 180.0);
    EXPECT_EQ(ZoomSourceBox(ZoomAround(four, kHd, 1.0, 0.9, 0.9), kHd), (Box{0, 0, 1280, 720}));
    EXPECT_EQ(ZoomSourceBox(ZoomAround(whole, {0, -4}, 2.0, 0.5, 0.5), {0, -4}), (Box{0, 0, 0, 0}));
}

TEST(ZoomGeometry, PanningFollowsTheMouseByTheFactor) {
    const ZoomView twice = ZoomAround(ZoomView{}, kHd, 2.0, 0.5, 0.5);
    EXPECT_EQ(ZoomSourceBox(PanZoomView(twice, kHd, {-100, 40}), kHd), (Box{270, 200, 640, 360}));
    EXPECT_EQ(ZoomSourceBox(PanZoomView(twice, kHd, {kMax, kMin}), kHd), (Box{640, 0, 640, 360}));

    // A slow drag at the highest factor: sixty-four single pixels move the picture by one.
    ZoomView close = ZoomAround(ZoomView{}, kHd, 64.0, 0.0, 0.0);
    for (int i = 0; i < 64; ++i) close = PanZoomView(close, kHd, {1, 0});
    EXPECT_EQ(ZoomSourceBox(close, kHd), (Box{1, 0, 20, 11}));

    // A view that came from elsewhere is still kept in the picture.
    const ZoomView odd{std::nan(""), std::nan(""), 1e300};
    EXPECT_EQ(ZoomSourceBox(odd, kHd), (Box{0, 0, 1280, 720}));
    EXPECT_EQ(ZoomSourceBox({64.0, 0.0, 0.0}, {10, 10}), (Box{0, 0, 1, 1}));
}

}  // namespace
