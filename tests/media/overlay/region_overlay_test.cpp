/*
 * Drives CRegionOverlay against two in-memory fakes, one standing for the drawing tables and one
 * for the cover scene, and checks what the overlay leaves in them. Each test stores, deletes or
 * rescales regions through the overlay, then reads back both the overlay's own entries and the
 * outlines, polygons, lines, labels and covers written to the fakes. The overlay has to be
 * attached to a pair of fakes before its output can be seen. The later tests detach it and attach
 * a second pair, to see that its stored state is drawn anew at another picture size.
 */
#include "media/overlay/region_overlay.h"

#include <gtest/gtest.h>

#include <map>

#include "vkcamera/values.h"

namespace {

// Runs each edit at once on its public tables, so a test can read the result straight after the
// call. Labels hold just the last list given, while snaps pile up, which is why tests look at
// snaps.back().
class FakeTables final : public IOverlayTables {
public:
    OverlayTables tables;
    std::vector<LabelRecord> labels;
    int labelHeight = 0;

    void EditTables(const std::function<void(OverlayTables&)>& edit) override { edit(tables); }
    void SetLabels(std::span<const LabelRecord> given, int height) override {
        // The span only views the caller's list, so the records are copied to outlive the call.
        labels.assign(given.begin(), given.end());
        labelHeight = height;
    }
    void SetText(int, std::wstring_view, int, Point) override {}
    void ReportGridSnap(GridKind, const PixelEdges& edges) override { snaps.push_back(edges); }
    std::vector<PixelEdges> snaps;
};

// Keeps covers by region index, so a missing key means that the region has no cover. Clearing an
// index without a cover changes nothing.
class FakeScene final : public ICoverScene {
public:
    bool coversOn = false;
    std::map<int, std::array<Point, 4>> covers;

    void SetCoversOn() override { coversOn = true; }
    void SetCover(int index, const std::array<Point, 4>& corners, bool) override { covers[index] = corners; }
    void ClearCover(int index) override { covers.erase(index); }
    std::pair<int, int> scale;

    void SetVideoSize(int, int) override {}
    void SetCoverScale(int x, int y) override { scale = {x, y}; }
};

// The corners run column by column, not round the shape: p1 and p2 are the left side, p3 and p4
// the right. Going round therefore takes p1, p3, p4, p2.
EditRect Rect(int left, int top, int right, int bottom) {
    return {.p1 = {left, top}, .p2 = {left, bottom}, .p3 = {right, top}, .p4 = {right, bottom}};
}

// The overlay gets plain pointers to its neighbours here. It is declared last and so destroyed
// first, before those two fakes.
struct Model {
    FakeTables tables;
    FakeScene scene;
    CRegionOverlay regions;

    explicit Model(RectEditKind kind, int width = 640, int height = 360) {
        regions.Attach(&tables, &scene, width, height);
        regions.SetRectEditType(kind);
    }
};

TEST(RegionOverlay, TheTableKeepsItsCountWhateverIsStoredOrDeleted) {
    Model model(EDIT_REGION_COVER);
    CRegionOverlay& regions = model.regions;
    ASSERT_EQ(regions.GetRectArrLen(), 4);
    // Index -1 asks for the first free entry, and the return value tells which one was taken.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(regions.EditRectArr(-1, Rect(10 * i, 10, 10 * i + 5, 20)), i);
    EXPECT_TRUE(regions.IsRectArrFull());
    EXPECT_EQ(regions.EditRectArr(-1, Rect(0, 0, 5, 5)), -1);  // full: nothing changes
    EXPECT_EQ(regions.EditRectArr(4, Rect(0, 0, 5, 5)), -1);   // beyond the limit
    EXPECT_EQ(model.scene.covers.size(), 4u);

    // Deleting an entry selects the nearest used one before it.
    regions.DelRectArr(2);
    EXPECT_FALSE(regions.GetRectArr(2).used);
    EXPECT_EQ(regions.GetSelectedRect(), 1);
    EXPECT_FALSE(model.scene.covers.contains(2));
    // A free entry deleted again leaves the count alone: three are still used.
    regions.DelRectArr(2);
    // Entry 2 is the only free one. Had the second deletion been counted too, this store would
    // bring the count to three and the table would not report itself full.
    EXPECT_EQ(regions.EditRectArr(-1, Rect(1, 1, 9, 9)), 2);
    EXPECT_TRUE(regions.IsRectArrFull());

    // The same point twice frees an entry.
    EXPECT_EQ(regions.EditRectArr(3, Rect(7, 7, 7, 7)), -1);
    EXPECT_FALSE(regions.GetRectArr(3).used);
    EXPECT_FALSE(regions.IsRectArrFull());
}

TEST(RegionOverlay, ATableOfAnotherToolTakesItsCoversAlong) {
    Model model(EDIT_REGION_INVASION);
    EditRect quad = Rect(10, 10, 100, 100);
    quad.selected = true;
    ASSERT_EQ(model.regions.EditRectArr(-1, quad), 0);
    ASSERT_EQ(model.scene.covers.size(), 1u);
    model.regions.SetRectEditType(EDIT_BORDER_DETECTION);
    EXPECT_TRUE(model.scene.covers.empty());
    EXPECT_EQ(model.tables.tables.drawMode, DRAW_LINES);
}

TEST(RegionOverlay, OutlinesGoRoundTheRectangleAndCountUpToTheHighest) {
    Model model(EDIT_MOTION_DETECTION);
    // An index may be named directly while the entries before it are free. maxOutline is then the
    // highest used index, 5, and not the number of outlines.
    model.regions.EditRectArr(5, Rect(10, 20, 30, 40));
    const OutlineItem& outline = model.tables.tables.outlines[5];
    EXPECT_TRUE(outline.used);
    EXPECT_EQ(outline.points, (std::array<Point, 4>{{{10, 20}, {30, 20}, {30, 40}, {10, 40}}}));
    EXPECT_EQ(model.tables.tables.maxOutline, 5);
    EXPECT_EQ(model.scene.covers.at(5)[2], (Point{30, 40}));
}

TEST(RegionOverlay, AQuadrilateralIsLabelledAtItsHighestCornerAndATriangleNot) {
    Model model(EDIT_REGION_INVASION);
    // Round the shape: c1 (p1), c2 (p3), c3 (p4), c4 (p2); c2 stands highest.
    const EditRect quad{.p1 = {100, 100}, .p2 = {90, 200}, .p3 = {300, 50}, .p4 = {280, 220}};
    model.regions.EditRectArr(-1, quad);
    ASSERT_EQ(model.tables.labels.size(), 1u);
    EXPECT_EQ(model.tables.labels[0].text, L"区域一");
    EXPECT_EQ(model.tables.labels[0].at, (Point{300, 50}));
    // The label height follows the picture width: 640 * 64 / 2048 = 20.
    EXPECT_EQ(model.tables.labelHeight, 640 * 64 / 2048);
    EXPECT_EQ(model.tables.tables.polygons[0].count, 4);

    EditRect triangle = quad;
    // A corner at (-1, -1) counts as not set, which leaves three to draw. The triangle gets
    // neither cover nor label, so the label count below stays at one.
    triangle.p2 = {-1, -1};
    model.regions.EditRectArr(1, triangle);
    EXPECT_EQ(model.tables.tables.polygons[1].count, 3);
    EXPECT_FALSE(model.scene.covers.contains(1));
    EXPECT_EQ(model.tables.labels.size(), 1u);
}

TEST(RegionOverlay, ALineCarriesTheArrowsOfItsDirection) {
    const struct {
        int32_t direction;
        int32_t points;
        size_t labels;  // the side labels and the line's own
    } cases[] = {{DETECT_A_TO_B, kOneArrowPoints, 3},
                 {DETECT_B_TO_A, kOneArrowPoints, 3},
                 {DETECT_BOTH, kTwoArrowPoints, 3},
                 {-1, 0, 1}};
    for (const auto& c : cases) {
        Model model(EDIT_BORDER_DETECTION);
        const EditRect line{.p1 = {100, 100}, .p4 = {300, 250}, .extra = c.direction};
        ASSERT_EQ(model.regions.EditRectArr(-1, line), 0);
        const PolylineItem& item = model.tables.tables.lines[0];
        // With direction -1 the entry is still stored, but no line is drawn and only its own label
        // remains.
        EXPECT_EQ(item.used, c.points > 0) << c.direction;
        if (c.points > 0) {
            EXPECT_EQ(item.count, c.points);
            EXPECT_EQ(item.points[0], line.p1);
            EXPECT_EQ(item.points[c.points - 1], line.p4);
            // Halfway between the ends: (100 + 300) / 2 = 200 and (100 + 250) / 2 = 175.
            EXPECT_EQ(item.points[1], (Point{200, 175}));  // the middle
        }
        ASSERT_EQ(model.tables.labels.size(), c.labels) << c.direction;
        // The line's own label comes after the side labels, so back() finds it with or without
        // them.
        EXPECT_EQ(model.tables.labels.back().text, L"界线一");
        EXPECT_EQ(model.tables.labels.back().at, (Point{100, 20}));
    }
}

TEST(RegionOverlay, LabelsStayInsideThePicture) {
    Model model(EDIT_BORDER_DETECTION);
    // The line starts 10 pixels from the top and from the right edge. Placed 80 pixels above p1,
    // as in the test before, its label would lie at y = -70, so it is held at 0.
    model.regions.EditRectArr(-1, {.p1 = {630, 10}, .p4 = {630, 300}, .extra = -1});
    const LabelRecord& label = model.tables.labels.at(0);
    EXPECT_EQ(label.at.y, 0);
    EXPECT_LE(label.at.x + label.width, 640);
}

TEST(RegionOverlay, ANewPictureSizeMovesTheRegionsWithIt) {
    Model model(EDIT_ROI);
    model.regions.EditRectArr(-1, Rect(64, 36, 320, 180));
    // Both sides double, so 64 becomes 128 and 320 becomes 640.
    model.regions.SetVideoSize(1280, 720);
    EXPECT_EQ(model.regions.GetRectArr(0).p4, (Point{640, 360}));
    EXPECT_EQ(model.regions.GetRectArr(0).p1, (Point{128, 72}));
}

// A rebuilt graph brings a new decoder and scene, at the new stream's size: they draw what the old
// ones drew, where it was in the picture.
TEST(RegionOverlay, ANewDecoderAndSceneDrawWhatTheOldOnesDrew) {
    const struct {
        RectEditKind kind;
        EditRect region;
        int limit;
        RectDrawMode mode;
        bool coversOn, covered;
    } cases[] = {
        {EDIT_MOTION_DETECTION, Rect(64, 36, 320, 180), 128, DRAW_OUTLINES, true, true},
        // A triangle, which has no cover.
        {EDIT_REGION_INVASION,
         {.p1 = {64, 36}, .p2 = {-1, -1}, .p3 = {320, 36}, .p4 = {320, 180}},
         4,
         DRAW_QUADS,
         true,
         false},
        {EDIT_BORDER_DETECTION,
         {.p1 = {64, 36}, .p4 = {320, 180}, .extra = DETECT_BOTH},
         4,
         DRAW_LINES,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Model model(c.kind, 1280, 720);
        ASSERT_EQ(model.regions.EditRectArr(-1, c.region), 0);
        model.regions.SetCoverScale(20'000, 20'000);
        model.regions.Detach();

        FakeTables tables;
        FakeScene scene;
        // The kind is not set again: the draw mode, the limit and the cover scale must all come
        // from what the overlay kept. Halving the picture turns (64, 36) into (32, 18) and (320,
        // 180) into (160, 90).
        model.regions.Attach(&tables, &scene, 640, 360);
        const EditRect moved = model.regions.GetRectArr(0);
        EXPECT_EQ(moved.p1, (Point{32, 18}));
        EXPECT_EQ(moved.p4, (Point{160, 90}));
        // What is not set stays so, also at a smaller size.
        EXPECT_EQ(moved.p2, c.region.p2.x < 0 ? c.region.p2 : (Point{32, 90}));
        EXPECT_EQ(model.regions.GetRectArr(1).p1, (Point{-1, -1}));
        EXPECT_EQ(model.regions.GetRectArrLen(), c.limit);

        EXPECT_EQ(tables.tables.drawMode, c.mode);
        EXPECT_EQ(scene.coversOn, c.coversOn);
        EXPECT_EQ(scene.covers.contains(0), c.covered);
        EXPECT_EQ(scene.scale, (std::pair<int, int>(20000, 20000)));
        switch (c.mode) {
        case DRAW_OUTLINES: EXPECT_EQ(tables.tables.outlines[0].points[2], (Point{160, 90})); break;
        case DRAW_QUADS: EXPECT_EQ(tables.tables.polygons[0].count, 3); break;
        default:
            EXPECT_EQ(tables.tables.lines[0].points[0], (Point{32, 18}));
            EXPECT_EQ(tables.labels.size(), 3u);
            break;
        }
    }
}

// The grids are the decoder's own: the next one gets their cells, laid over its picture.
TEST(RegionOverlay, ANewDecoderGetsTheGridsAndTheirCells) {
    Model model(EDIT_AREA_COMPENSATION);
    model.regions.SetGridOn(GRID_AC, true);
    model.regions.SetGridReso(GRID_AC, 4, 3);
    model.regions.SetGridRect(GRID_AC, {1, 1, 2, 1});
    // This grid is never switched on, yet its resolution has to reach the next decoder as well.
    model.regions.SetGridReso(GRID_WB, 2, 2);
    model.regions.Detach();

    FakeTables tables;
    FakeScene scene;
    model.regions.Attach(&tables, &scene, 1280, 720);
    EXPECT_TRUE(tables.tables.acOn);
    EXPECT_FALSE(tables.tables.wbOn);
    EXPECT_EQ(tables.tables.drawMode, DRAW_AC_GRID);
    EXPECT_EQ(tables.tables.wbGrid.columns, 2);
    EXPECT_EQ(model.regions.GetGridRect(GRID_AC), (Box{1, 1, 2, 1}));
    // The box counts cells from 0 with both ends included. Cells are 1280 / 4 = 320 by 720 / 3 =
    // 240, so columns 1 to 2 end at 3 * 320 = 960 and row 1 ends at 2 * 240 = 480.
    EXPECT_EQ(model.regions.GetRectArr(0).p4, (Point{960, 480}));
    EXPECT_EQ(model.regions.GetGridRegion(GRID_AC).p4, (Point{960, 480}));
    ASSERT_FALSE(tables.snaps.empty());
    EXPECT_EQ(tables.snaps.back(), (PixelEdges{320, 240, 960, 480}));
}

TEST(RegionOverlay, NoLimitFromThePageGoesBeyondTheTable) {
    Model model(EDIT_MOTION_DETECTION);
    for (const int limit : {-5, 0, 1000000}) {
        model.regions.SetRectArrLen(limit);
        EXPECT_GE(model.regions.GetRectArrLen(), 0);
        EXPECT_LE(model.regions.GetRectArrLen(), kRegionTableSize);
        // This index is one past the last entry. It must read as an unused region whatever the
        // limit, and the deletion further out must be harmless.
        EXPECT_FALSE(model.regions.GetRectArr(kRegionTableSize).used);
        model.regions.DelRectArr(kRegionTableSize + 3);
    }
}

TEST(RegionOverlay, TheGridsRectangleSnapsToItsCellsAndTellsWhereItWent) {
    Model model(EDIT_AREA_COMPENSATION);
    model.regions.SetGridReso(GRID_AC, 4, 3);  // cells of 160 x 120 on 640 x 360
    model.regions.SetGridRect(GRID_AC, {1, 1, 2, 1});
    EXPECT_EQ(model.regions.GetGridRect(GRID_AC), (Box{1, 1, 2, 1}));
    // The grid's rectangle lives in entry 0 of the region table, so storing a region there moves
    // the grid's selection too.
    const EditRect drawn = model.regions.GetRectArr(0);
    EXPECT_TRUE(drawn.used);
    EXPECT_EQ(drawn.p4, (Point{480, 240}));
    // A rectangle dragged off the grid snaps outwards to whole cells.
    model.regions.EditRectArr(0, Rect(170, 130, 300, 200));
    ASSERT_FALSE(model.tables.snaps.empty());
    // 170 to 300 lies within column 1, from 160 to 320, and 130 to 200 within row 1, from 120 to
    // 240.
    EXPECT_EQ(model.tables.snaps.back(), (PixelEdges{160, 120, 320, 240}));
    EXPECT_EQ(model.regions.GetGridRegion(GRID_AC).p4, (Point{320, 240}));
}

}  // namespace
