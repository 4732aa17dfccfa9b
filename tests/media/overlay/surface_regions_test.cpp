#include "media/overlay/surface_regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/overlay/test_surface.h"

namespace {

struct Label {
    std::wstring text;
    Point at;

    friend bool operator==(const Label&, const Label&) = default;
};

void PrintTo(const Label& label, std::ostream* out) {
    *out << std::string(label.text.begin(), label.text.end()) << " at " << label.at.x << "," << label.at.y;
}

// A table drawn on a surface of the video's own size unless a test says otherwise.
class SurfaceRegionsTest : public ::testing::Test {
protected:
    void Use(RectEditKind kind, int width, int height) {
        m_regions.SetVideoSize(width, height);
        m_regions.SetRectEditType(kind);
    }

    // Draws the table; the labels it asked for are kept.
    TestSurface Draw(int width, int height) {
        TestSurface surface(width, height, width * 4, kXrgb32);
        m_labels.clear();
        m_regions.Draw(surface.Canvas(), kXrgb32, [&](std::wstring_view text, Point at) {
            m_labels.push_back({std::wstring(text), at});
        });
        surface.ExpectGuardsKept();
        return surface;
    }

    static EditRect Line(Point from, Point to, int direction, bool selected = false) {
        return {.selected = selected, .p1 = from, .p4 = to, .extra = direction};
    }

    CSurfaceRegions m_regions;
    std::vector<Label> m_labels;
};

constexpr uint32_t kLine = 0x5EEDFC;

TEST_F(SurfaceRegionsTest, EachToolKeepsItsOwnLimit) {
    const struct {
        RectEditKind kind;
        int limit;
    } cases[] = {{EDIT_ROI, 1},
                 {EDIT_REGION_COVER, 4},
                 {EDIT_DIGITAL_ZOOM, 1},
                 {EDIT_MOTION_DETECTION, 128},
                 {EDIT_MD_OCCLUDE, 1},
                 {EDIT_REGION_INVASION, 4},
                 {EDIT_BORDER_DETECTION, 4},
                 {EDIT_OVER_LINE_DETECTION, 1},
                 {EDIT_3D_POSITION, 1},
                 {EDIT_PTZ_REGION_COVER, 1},
                 {EDIT_AREA_COMPENSATION, 0},
                 {EDIT_WHITE_BALANCE, 0},
                 {EDIT_NONE, 0}};
    for (const auto& tool : cases) {
        SCOPED_TRACE(tool.kind);
        Use(EDIT_MOTION_DETECTION, 640, 480);
        ASSERT_EQ(m_regions.EditRectArr(-1, false, {.p1 = {1, 1}, .p4 = {9, 9}}), 0);
        m_regions.SetRectEditType(tool.kind);
        EXPECT_EQ(m_regions.GetRectArrLen(), tool.limit);
        // Every kind clears the table.
        EXPECT_EQ(m_regions.GetSelectedRect(), -1);
        EditRect entry;
        EXPECT_EQ(m_regions.GetRectArr(0, entry), tool.limit > 0);
        EXPECT_FALSE(entry.used);
        EXPECT_EQ(m_regions.EditRectArr(-1, false, {.p1 = {1, 1}, .p4 = {9, 9}}), tool.limit > 0 ? 0 : -1);
    }
}

TEST_F(SurfaceRegionsTest, EditsFollowTheirIndexesAndEnds) {
    Use(EDIT_REGION_COVER, 640, 480);
    const EditRect box{.p1 = {10, 10}, .p4 = {50, 50}};
    // An entry not in use cannot be edited by its index.
    EXPECT_EQ(m_regions.EditRectArr(2, false, box), -1);
    // Equal ends store the entry and leave it free.
    EXPECT_EQ(m_regions.EditRectArr(-1, true, {.p1 = {5, 5}, .p4 = {5, 5}}), 0);
    EditRect entry;
    ASSERT_TRUE(m_regions.GetRectArr(0, entry));
    EXPECT_FALSE(entry.used);
    EXPECT_FALSE(entry.selected);
    EXPECT_EQ(entry.p1, (Point{5, 5}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m_regions.EditRectArr(-1, i == 1, box), i);
    EXPECT_TRUE(m_regions.IsRectArrFull());
    EXPECT_EQ(m_regions.GetSelectedRect(), 1);
    EXPECT_EQ(m_regions.EditRectArr(-1, false, box), -1);
    // An edit keeps the direction unless it gives one, and select moves the selection.
    EXPECT_EQ(m_regions.EditRectArr(3, true, {.p1 = {1, 2}, .p4 = {3, 4}, .extra = 2}), 3);
    EXPECT_EQ(m_regions.EditRectArr(3, true, {.p1 = {1, 2}, .p4 = {3, 5}, .extra = -1}), 3);
    ASSERT_TRUE(m_regions.GetRectArr(3, entry));
    EXPECT_EQ(entry.extra, 2);
    EXPECT_EQ(entry.p4, (Point{3, 5}));
    EXPECT_EQ(m_regions.GetSelectedRect(), 3);
    EXPECT_EQ(m_regions.SelectRect(4), 1);
    EXPECT_FALSE(m_regions.GetRectArr(4, entry));
}

TEST_F(SurfaceRegionsTest, ADeleteSelectsTheNearestUsedEntryBeforeIt) {
    Use(EDIT_REGION_INVASION, 640, 480);
    const EditRect box{.p1 = {10, 10}, .p4 = {50, 50}};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m_regions.EditRectArr(-1, false, box), i);
    m_regions.DelRectArr(1);
    m_regions.DelRectArr(2);
    EXPECT_EQ(m_regions.GetSelectedRect(), 0);
    // Backwards round the table: from 0 the search goes on at the last entry.
    m_regions.DelRectArr(0);
    EXPECT_EQ(m_regions.GetSelectedRect(), 3);
    // Deleting an entry that is free leaves the count of those in use as it is.
    m_regions.DelRectArr(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_regions.EditRectArr(-1, false, box), i);
    EXPECT_TRUE(m_regions.IsRectArrFull());
    m_regions.DelRectArr(-1);
    EXPECT_FALSE(m_regions.IsRectArrFull());
    EXPECT_EQ(m_regions.GetSelectedRect(), -1);
}

TEST_F(SurfaceRegionsTest, ANewVideoSizeTakesThePointsAlong) {
    Use(EDIT_REGION_INVASION, 640, 360);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, {.p1 = {100, 50}, .p4 = {300, 200}}), 0);
    m_regions.SetVideoSize(1280, 720);
    EditRect entry;
    ASSERT_TRUE(m_regions.GetRectArr(0, entry));
    EXPECT_EQ(entry.p1, (Point{200, 100}));
    EXPECT_EQ(entry.p4, (Point{600, 400}));
    EXPECT_EQ(entry.p2, (Point{-1, -1}));  // a point that is not set stays so
}

// A 2-pixel frame inside the scaled box, without corner blocks; handles only when selected.
TEST_F(SurfaceRegionsTest, ARectangleIsAFrameWithHandlesWhenSelected) {
    Use(EDIT_ROI, 64, 48);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, {.p1 = {8, 8}, .p4 = {40, 32}}), 0);
    TestSurface surface = Draw(32, 24);
    // Scaled by half: columns 4 to 20, rows 4 to 16.
    for (int column = 4; column <= 20; ++column) {
        for (int row : {4, 5, 15, 16}) EXPECT_EQ(surface.Pixel(column, row), kLine) << column << "," << row;
    }
    for (int column : {4, 5, 19, 20}) EXPECT_EQ(surface.Pixel(column, 10), kLine) << column;
    for (const auto& [column, row] : {std::pair{6, 10}, {18, 10}, {3, 4}, {21, 4}, {4, 3}, {4, 17}, {1, 4}})
        EXPECT_EQ(surface.Pixel(column, row), 0u) << column << "," << row;

    ASSERT_EQ(m_regions.EditRectArr(0, true, {.p1 = {8, 8}, .p4 = {40, 32}}), 0);
    TestSurface selected = Draw(32, 24);
    for (const auto& [column, row] : {std::pair{1, 4}, {4, 1}, {12, 1}, {23, 16}, {20, 19}, {6, 10}})
        EXPECT_EQ(selected.Pixel(column, row), kLine) << column << "," << row;
    EXPECT_EQ(selected.Pixel(0, 4), 0u);
    EXPECT_EQ(selected.Pixel(1, 1), 0u);  // beyond the corner's disc
    EXPECT_TRUE(m_labels.empty());
}

// Edges of nearest(video / surface x k), markers of 2 or 4, and a lone first point marked.
TEST_F(SurfaceRegionsTest, FourPointRegionsDrawWhatTheirPointsHold) {
    Use(EDIT_REGION_INVASION, 32, 24);
    const EditRect quad{.p1 = {4, 4}, .p2 = {4, 18}, .p3 = {26, 4}, .p4 = {26, 18}};
    ASSERT_EQ(m_regions.EditRectArr(-1, false, quad), 0);
    TestSurface plain = Draw(32, 24);
    // p1 -> p3 along the top, one row thick, one row above its centre.
    EXPECT_EQ(plain.Pixel(15, 3), kLine);
    EXPECT_EQ(plain.Pixel(15, 4), 0u);
    EXPECT_EQ(plain.Pixel(15, 2), 0u);
    // A marker of 2: columns x - 1 to x + 1, rows y - 1 to y.
    EXPECT_EQ(plain.Pixel(27, 18), kLine);
    EXPECT_EQ(plain.Pixel(28, 18), 0u);
    EXPECT_EQ(plain.Pixel(26, 19), 0u);
    // Its label, first at a point above p1; none is.
    EXPECT_EQ(m_labels, (std::vector<Label>{{L"区域一", {4, 4}}}));

    ASSERT_EQ(m_regions.EditRectArr(0, true, quad), 0);
    TestSurface selected = Draw(32, 24);
    EXPECT_EQ(selected.Pixel(15, 3), kLine);
    EXPECT_EQ(selected.Pixel(15, 4), kLine);  // two rows
    EXPECT_EQ(selected.Pixel(15, 2), 0u);
    EXPECT_EQ(selected.Pixel(28, 18), kLine);  // a marker of 4

    const struct {
        EditRect points;
        std::vector<std::pair<int, int>> drawn;
        std::vector<std::pair<int, int>> clear;
    } partial[] = {
        // Only p1: a marker of 4 (columns x - 2 to x + 2, rows y - 2 to y + 1).
        {{.p1 = {10, 10}, .p4 = {-1, -1}}, {{8, 8}, {12, 11}}, {{13, 10}, {10, 12}}},
        // p1 and p3: the line between them and their markers.
        {{.p1 = {4, 4}, .p3 = {26, 4}}, {{15, 3}, {27, 4}}, {{26, 10}}},
        // Without p3 nothing, whatever else is set.
        {{.p1 = {4, 4}, .p2 = {4, 18}, .p4 = {26, 18}}, {}, {{4, 4}, {15, 17}}},
    };
    for (const auto& test : partial) {
        Use(EDIT_REGION_INVASION, 32, 24);
        ASSERT_EQ(m_regions.EditRectArr(-1, false, test.points), 0);
        TestSurface surface = Draw(32, 24);
        for (const auto& [column, row] : test.drawn)
            EXPECT_EQ(surface.Pixel(column, row), kLine) << column << "," << row;
        for (const auto& [column, row] : test.clear)
            EXPECT_EQ(surface.Pixel(column, row), 0u) << column << "," << row;
    }
}

// From (100, 500) to (500, 100) the A side is to the upper left: direction 1 draws B's arrow only,
// to the lower right, and the labels stand where the table of shifts puts them.
TEST_F(SurfaceRegionsTest, ACrossingLineDrawsTheArrowOfItsDirection) {
    Use(EDIT_BORDER_DETECTION, 800, 600);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({100, 500}, {500, 100}, 1)), 0);
    TestSurface surface = Draw(800, 600);
    // K = 25: B's tip at (317, 317), drawn one row above its centre; A's at (282, 282) is not drawn.
    EXPECT_EQ(surface.Pixel(317, 316), kLine);
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) EXPECT_EQ(surface.Pixel(282 + dx, 282 + dy), 0u) << dx << "," << dy;
    }
    EXPECT_EQ(m_labels,
              (std::vector<Label>{{L"A", {213, 205}}, {L"B", {325, 333}}, {L"界线一", {100, 520}}}));
    // Not selected: no marker at the middle.
    EXPECT_EQ(surface.Pixel(298, 301), 0u);

    ASSERT_EQ(m_regions.EditRectArr(0, true, Line({100, 500}, {500, 100}, 2)), 0);
    TestSurface other = Draw(800, 600);
    EXPECT_EQ(other.Pixel(317, 316), 0u);
    EXPECT_EQ(other.Pixel(282, 281), kLine);
    EXPECT_EQ(other.Pixel(298, 301), kLine);  // the selected line's middle marker
}

// Left to right, the A side is above for every direction; the labels of a level line move up and
// down only.
TEST_F(SurfaceRegionsTest, ALevelLinesASideIsAboveItForEveryDirection) {
    const struct {
        int direction;
        bool aTip;
        bool bTip;
        std::vector<Label> labels;
    } cases[] = {
        {1, false, true, {{L"A", {295, 131}}, {L"B", {295, 331}}, {L"界线一", {20, 300}}}},
        {2, true, false, {{L"A", {304, 208}}, {L"B", {304, 408}}, {L"界线一", {20, 300}}}},
        {3, true, true, {{L"A", {304, 208}}, {L"B", {295, 331}}, {L"界线一", {20, 300}}}},
        // No arrows, no side labels, and a level line's own label only with them.
        {4, false, false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.direction);
        Use(EDIT_BORDER_DETECTION, 640, 480);
        ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({100, 300}, {500, 300}, test.direction)), 0);
        TestSurface surface = Draw(640, 480);
        // K = 20 from the middle (300, 300); one column left of the centre.
        EXPECT_EQ(surface.Pixel(299, 280) == kLine, test.aTip);
        EXPECT_EQ(surface.Pixel(299, 320) == kLine, test.bTip);
        EXPECT_EQ(m_labels, test.labels);
        for (const Label& label : m_labels) {
            if (label.text == L"A") {
                EXPECT_LT(label.at.y, 300);
            }
        }
    }
    // Drawn right to left the line has A below it, and its label goes beyond p1 to the right.
    Use(EDIT_BORDER_DETECTION, 640, 480);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({500, 300}, {100, 300}, 3)), 0);
    Draw(640, 480);
    ASSERT_EQ(m_labels.size(), 3u);
    EXPECT_GT(m_labels[0].at.y, 300);
    EXPECT_EQ(m_labels[2], (Label{L"界线一", {520, 300}}));
}

TEST_F(SurfaceRegionsTest, LinesAndRegionsOutsideTheVideoAreNotDrawn) {
    Use(EDIT_BORDER_DETECTION, 64, 48);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({10, 10}, {65, 40}, 1)), 0);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({-3, 10}, {20, 40}, 3)), 1);
    TestSurface surface = Draw(64, 48);
    EXPECT_EQ(surface.Art(), TestSurface(64, 48, 256, kXrgb32).Art());
    EXPECT_TRUE(m_labels.empty());
    m_regions.SetRectStatus(0);
    ASSERT_EQ(m_regions.EditRectArr(0, false, Line({10, 10}, {60, 10}, 5)), 0);
    EXPECT_EQ(Draw(64, 48).Pixel(30, 9), 0x7C7C7Cu);
}

// A limit of one takes the regions' numbers and the lines' own labels away for every tool that
// follows; a line's side labels stay.
TEST_F(SurfaceRegionsTest, ALimitOfOneSwitchesTheLabelsOffForGood) {
    const EditRect quad{.p1 = {4, 4}, .p2 = {4, 18}, .p3 = {26, 4}, .p4 = {26, 18}};
    Use(EDIT_REGION_INVASION, 32, 24);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, quad), 0);
    Draw(32, 24);
    EXPECT_EQ(m_labels, (std::vector<Label>{{L"区域一", {4, 4}}}));

    m_regions.SetRectArrLen(1);
    EXPECT_EQ(m_regions.GetRectArrLen(), 1);
    Draw(32, 24);
    EXPECT_TRUE(m_labels.empty());
    for (const RectEditKind kind : {EDIT_BORDER_DETECTION, EDIT_OVER_LINE_DETECTION, EDIT_REGION_INVASION}) {
        SCOPED_TRACE(kind);
        Use(kind, 800, 600);
        ASSERT_EQ(m_regions.EditRectArr(-1, false, quad), 0);
        Draw(800, 600);
        EXPECT_TRUE(m_labels.empty());
        EXPECT_EQ(m_regions.EditRectArr(0, false, Line({100, 500}, {500, 100}, 1)), 0);
        Draw(800, 600);
        EXPECT_EQ(m_labels, (std::vector<Label>{{L"A", {213, 205}}, {L"B", {325, 333}}}));
        // A line without arrows has no label at all.
        EXPECT_EQ(m_regions.EditRectArr(0, false, Line({100, 400}, {300, 100}, 4)), 0);
        Draw(800, 600);
        EXPECT_TRUE(m_labels.empty());
    }
}

// The walk cuts each pixel on its own: a line along the bottom edge of the video is drawn on the
// surface's last row, and one whose walk runs along the last column draws in it.
TEST_F(SurfaceRegionsTest, LinesAlongTheFarEdgesStayOnTheSurface) {
    const struct {
        Point from, to;
        std::pair<int, int> drawn;
    } cases[] = {
        {{4, 24}, {28, 24}, {16, 23}},  // level, one pixel above its centre
        {{32, 2}, {31, 22}, {30, 12}},  // steep, its centre in the last column
        {{32, 2}, {32, 22}, {31, 12}},  // vertical, one pixel left of its centre
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(::testing::Message() << line.from.x << "," << line.from.y);
        Use(EDIT_BORDER_DETECTION, 32, 24);
        ASSERT_EQ(m_regions.EditRectArr(-1, false, Line(line.from, line.to, 4)), 0);
        TestSurface surface = Draw(32, 24);
        EXPECT_EQ(surface.Pixel(line.drawn.first, line.drawn.second), kLine);
    }
}

// An arrow's head is open: the strokes T-H1 and H2-T, both from where they enter the surface.
TEST_F(SurfaceRegionsTest, AnArrowHeadIsTwoStrokesThatStartOnTheSurface) {
    // B's arrow of (20, 27) - (38, 20) has its tip T at (32, 32) and H2 straight above it at (32, 27):
    // an upright stroke covers the rows from its first end on, without the row of its second.
    Use(EDIT_BORDER_DETECTION, 320, 48);  // K = 10
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({20, 27}, {38, 20}, 1)), 0);
    TestSurface upright = Draw(320, 48);
    EXPECT_EQ(upright.Pixel(31, 27), kLine);
    EXPECT_EQ(upright.Pixel(31, 32), 0u);

    // A level line three rows below the top has A's arrow pointing up: the shaft reaches the top
    // edge, and the whole head lies above the surface, so nothing of the head is drawn.
    Use(EDIT_BORDER_DETECTION, 320, 40);
    ASSERT_EQ(m_regions.EditRectArr(-1, false, Line({4, 3}, {40, 3}, 2)), 0);
    TestSurface surface = Draw(320, 40);
    // The shaft from the middle (22, 3) up to (22, -2), a column left of it.
    for (int row = 0; row <= 3; ++row) EXPECT_EQ(surface.Pixel(21, row), kLine) << row;
    // Rows 0 and 1 hold nothing else but the line's marker at p1 and the shaft.
    for (int column = 8; column < 40; ++column) {
        if (column == 21) continue;
        EXPECT_EQ(surface.Pixel(column, 0), 0u) << column;
        EXPECT_EQ(surface.Pixel(column, 1), 0u) << column;
    }
}

}  // namespace
