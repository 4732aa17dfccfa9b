#include "media/overlay/osd_overlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

struct Rendered {
    int slot;
    std::wstring text;
    int height;
    Point at;
};

// The decoder's side. A rendered text becomes a solid block of two pixels a character by two rows,
// so that drawing shows where each slot went. It also notes any call that overlaps another.
class FakeDecoder final : public IOverlayTables {
public:
    OverlayTables tables;
    std::vector<Rendered> rendered;
    std::atomic<int> calls = 0;
    std::atomic<bool> overlapped = false;

    void EditTables(const std::function<void(OverlayTables&)>& edit) override {
        const Inside inside(*this);
        edit(tables);
    }
    void SetLabels(std::span<const LabelRecord>, int) override {}
    void ReportGridSnap(GridKind, const PixelEdges&) override {}
    void SetText(int slot, std::wstring_view text, int height, Point at) override {
        const Inside inside(*this);
        rendered.push_back({slot, std::wstring(text), height, at});
        TextSlot* target = tables.OSDSlot(slot);
        ASSERT_NE(target, nullptr) << "slot " << slot;
        target->x = at.x;
        target->y = at.y;
        target->width = static_cast<int32_t>(2 * text.size());
        target->height = 2;
        target->bits.assign(size_t{4} * target->width * target->height, 0xFF);
    }

private:
    struct Inside {
        explicit Inside(FakeDecoder& decoder) : fake(decoder) {
            if (fake.busy.exchange(true)) fake.overlapped = true;
            ++fake.calls;
        }
        ~Inside() { fake.busy = false; }
        FakeDecoder& fake;
    };
    std::atomic<bool> busy = false;
};

struct Model {
    FakeDecoder decoder;
    COSDOverlay osd;

    explicit Model(int width = 1920, int height = 1080) { osd.SetTarget(&decoder, width, height); }

    std::vector<std::wstring> TextsOf(int slot) const {
        std::vector<std::wstring> texts;
        for (const Rendered& r : decoder.rendered)
            if (r.slot == slot) texts.push_back(r.text);
        return texts;
    }
};

TEST(OSDOverlay, MeasuresTheClockFromItsTemplateAndKeepsItInsideThePicture) {
    const struct {
        const char* name;
        bool week;
        int spacing, extra, fontSize;
        Point at;
        Box box;
    } cases[] = {
        {"font cut to 150, moved in", false, 0, 0, 200, {1900, 1000}, {495, 930, 19 * 75, 150}},
        {"inside, kept", false, 0, 0, 40, {100, 50}, {100, 50, 19 * 20, 40}},
        {"negative, kept", false, 0, 0, 40, {-7, -3}, {-7, -3, 19 * 20, 40}},
        {"week days are wide", true, 0, 0, 40, {0, 0}, {0, 0, 20 * 20 + 3 * 40, 40}},
        {"spacing per character", false, 2, 10, 20, {1800, 0}, {1920 - 238, 0, 10 + 19 * 12, 20}},
        {"wider than the picture", false, 200, 0, 40, {500, 0}, {0, 0, 19 * 220, 40}},
        {"no font", false, 0, 0, -5, {10, 1080}, {10, 1080, 0, 0}},
        {"hostile spacing", false, INT_MAX, INT_MIN, 150, {INT_MAX, INT_MAX}, {0, 930, INT_MAX, 150}},
        {"hostile position", false, 0, 0, 150, {INT_MIN, INT_MAX}, {INT_MIN, 930, 19 * 75, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.osd.SetSpacing(c.spacing, c.extra);
        model.osd.ShowWeek(c.week);
        EXPECT_TRUE(model.osd.ShowTime(true, c.at, c.fontSize));
        EXPECT_EQ(model.osd.GetTimePos(), c.box);
    }
}

TEST(OSDOverlay, DrawsOnlyTextsThatCanShowWhereThePageCanSeeThem) {
    Model model;
    model.osd.ShowTime(true, {-1, 20}, 40);
    model.osd.ShowTime(true, {10, 20}, 0);
    model.osd.SetSpacing(-100, 0);
    model.osd.ShowTime(true, {10, 20}, 40);
    EXPECT_TRUE(model.decoder.rendered.empty());
    model.osd.SetSpacing(0, 0);
    model.osd.ShowTime(true, {10, 20}, 40);
    ASSERT_EQ(model.decoder.rendered.size(), 1u);
    EXPECT_EQ(model.decoder.rendered[0].slot, kOSDClockSlot);
    EXPECT_EQ(model.decoder.rendered[0].height, 40);
    EXPECT_EQ(model.decoder.rendered[0].at, (Point{10, 20}));
    EXPECT_TRUE(model.decoder.tables.drawText);
    EXPECT_TRUE(model.decoder.tables.clock.shown);
    model.osd.ShowTime(false, {10, 20}, 40);
    EXPECT_FALSE(model.decoder.tables.clock.shown);
    EXPECT_EQ(model.decoder.rendered.size(), 1u);
}

TEST(OSDOverlay, PutsTheWeekDayBeforeTheTimeOfDay) {
    const struct {
        bool week;
        const wchar_t* time;
        const wchar_t* weekDay;
        const wchar_t* shown;
    } cases[] = {
        {false, L"2026-01-02 03:04:05", L"星期二", L"2026-01-02 03:04:05"},
        {true, L"2026-01-02 03:04:05", L"星期二", L"2026-01-02 星期二 03:04:05"},
        {true, L"20260102", L"星期二", L"20260102 星期二"},
        {true, L" 030405", L"星期二", L" 030405 星期二"},
        {true, L"2026-01-02 03:04:05.678", L"星期二星期二星期二", L"2026-01-02 星期二星期二 03:04:05"},
        {true, L"a b c", L"", L"a b  c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.week << " " << c.time);
        Model model;
        model.osd.ShowWeek(c.week);
        model.osd.ShowTime(true, {0, 0}, 40);
        model.osd.SetClockText(c.time, c.weekDay);
        EXPECT_EQ(model.TextsOf(kOSDClockSlot).back(), c.shown);
    }
    // Before the pump has spoken, the week day is a Friday.
    Model model;
    model.osd.ShowWeek(true);
    model.osd.ShowTime(true, {0, 0}, 40);
    EXPECT_EQ(model.TextsOf(kOSDClockSlot), std::vector<std::wstring>{L"0000-00-00 星期五 00:00:00"});
}

TEST(OSDOverlay, DrawsTheClockAgainOnlyWhenWhatItShowsChanges) {
    Model model;
    model.osd.SetClockText(L"2026-01-02 03:04:05", L"星期五");  // hidden: nothing
    model.osd.ShowTime(true, {0, 0}, 40);
    model.osd.SetClockText(L"2026-01-02 03:04:05", L"星期五");
    model.osd.SetClockText(L"2026-01-02 03:04:05", L"星期六");  // the week day is not shown
    model.osd.SetClockText(L"2026-01-02 03:04:06", L"星期六");
    model.osd.ShowWeek(true);
    model.osd.SetClockText(L"2026-01-02 03:04:06", L"星期日");
    EXPECT_EQ(model.TextsOf(kOSDClockSlot),
              (std::vector<std::wstring>{L"2026-01-02 03:04:05", L"2026-01-02 03:04:06",
                                         L"2026-01-02 星期六 03:04:06", L"2026-01-02 星期日 03:04:06"}));
}

TEST(OSDOverlay, TheWeekDayKeepsAClockThatStoodInThePictureInIt) {
    Model model(1280, 720);
    model.osd.ShowTime(true, {1000, 0}, 60);
    EXPECT_EQ(model.osd.GetTimePos().x, 1280 - 19 * 30);
    model.osd.ShowWeek(true);
    EXPECT_EQ(model.osd.GetTimePos(), (Box{1280 - 13 * 60, 0, 13 * 60, 60}));
    EXPECT_EQ(model.decoder.rendered.back().at, (Point{1280 - 13 * 60, 0}));

    Model narrow(640, 360);
    narrow.osd.ShowTime(true, {100, 0}, 60);
    narrow.osd.ShowWeek(true);
    EXPECT_EQ(narrow.osd.GetTimePos().x, 0);
    EXPECT_EQ(narrow.decoder.rendered.back().text, L"0000-00-00 星期五 00:00:00");
    // A clock never placed stays unplaced.
    Model unplaced(640, 360);
    unplaced.osd.ShowWeek(true);
    EXPECT_LT(unplaced.osd.GetTimePos().x, 0);
}

TEST(OSDOverlay, TitleZeroAndTheClockShowTogether) {
    Model model(40, 12);
    model.osd.SetTitleText(0, L"ab");
    model.osd.ShowTitle(0, true, {2, 2}, 4);
    model.osd.ShowTime(true, {20, 8}, 4);
    std::vector<uint8_t> y(40 * 12, 16), cr(20 * 6, 128), cb(20 * 6, 128);
    DrawOverlays({.y = y, .cr = cr, .cb = cb, .stride = 40, .rows = 12}, model.decoder.tables);
    EXPECT_EQ(y[3 * 40 + 3], 118);   // inside title 0
    EXPECT_EQ(y[9 * 40 + 21], 118);  // inside the clock
    EXPECT_EQ(model.TextsOf(0), std::vector<std::wstring>{L"ab"});
    EXPECT_EQ(model.TextsOf(kOSDClockSlot).size(), 1u);
}

TEST(OSDOverlay, TitlesAreMeasuredAsNullUntilTheyHaveAText) {
    Model model;
    EXPECT_TRUE(model.osd.ShowTitle(3, true, {1900, 1070}, 40));
    EXPECT_EQ(model.osd.GetTitlePos(3), (Box{1920 - 80, 1040, 80, 40}));
    EXPECT_TRUE(model.decoder.rendered.empty());
    EXPECT_TRUE(model.decoder.tables.texts[3].shown);

    model.osd.SetTitleText(3, L"测试标题 A");
    EXPECT_TRUE(model.decoder.rendered.empty());  // until it is shown again, or everything is redrawn
    EXPECT_TRUE(model.osd.RedrawTitles());
    EXPECT_EQ(model.TextsOf(3), std::vector<std::wstring>{L"测试标题 A"});
    EXPECT_EQ(model.decoder.rendered[0].at, (Point{1840, 1040}));  // the box is still that of "NULL"
    model.osd.ShowTitle(3, true, {1900, 1070}, 40);
    EXPECT_EQ(model.osd.GetTitlePos(3), (Box{1920 - 200, 1040, 4 * 40 + 2 * 20, 40}));

    // Where the renderer asks for it, a title without a text shows the word it is measured by.
    Model named;
    named.osd.SetDrawsUntitled(true);
    named.osd.ShowTitle(2, true, {1900, 1070}, 40);
    EXPECT_EQ(named.TextsOf(2), std::vector<std::wstring>{L"NULL"});
    EXPECT_EQ(named.decoder.rendered[0].at, (Point{1840, 1040}));
    named.osd.SetTitleText(2, L"标题");
    named.osd.RedrawTitles();
    EXPECT_EQ(named.TextsOf(2).back(), L"标题");

    // A long text is cut.
    model.osd.SetTitleText(1, std::wstring(100'000, L'x'));
    model.osd.ShowTitle(1, true, {0, 0}, 10);
    EXPECT_EQ(model.TextsOf(1).back().size(), kOSDTitleLength);
    EXPECT_EQ(model.osd.GetTitlePos(1)->width, static_cast<int32_t>(kOSDTitleLength * 5));
}

TEST(OSDOverlay, RefusesIndexesOutsideTheTitlesAndTouchesNoSlot) {
    Model model;
    for (int index : {-1, kOSDTitleCount, kOSDClockSlot + 1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(model.osd.SetTitleText(index, L"x"));
        EXPECT_FALSE(model.osd.ShowTitle(index, true, {0, 0}, 40));
        EXPECT_FALSE(model.osd.MoveTitle(index, {0, 0}));
        EXPECT_FALSE(model.osd.GetTitlePos(index));
    }
    EXPECT_EQ(model.decoder.calls, 0);
}

TEST(OSDOverlay, MovesWhatIsDrawnWithoutRenderingItAgain) {
    Model model;
    model.osd.SetTitleText(2, L"title");
    model.osd.ShowTitle(2, true, {100, 100}, 40);
    model.osd.ShowTime(true, {300, 300}, 40);
    const size_t rendered = model.decoder.rendered.size();
    EXPECT_TRUE(model.osd.MoveTitle(2, {5000, 6}));  // no clamping: drawing keeps it in the picture
    EXPECT_TRUE(model.osd.MoveTime({7, 8}));
    EXPECT_EQ(model.decoder.rendered.size(), rendered);
    EXPECT_EQ(model.decoder.tables.texts[2].x, 5000);
    EXPECT_EQ(model.decoder.tables.clock.y, 8);
    EXPECT_EQ(model.osd.GetTitlePos(2), (Box{5000, 6, 100, 40}));

    // A negative position is kept, but what is drawn stays where it was; so does a hidden title.
    model.osd.MoveTitle(2, {-1, 50});
    EXPECT_EQ(model.osd.GetTitlePos(2)->x, -1);
    EXPECT_EQ(model.decoder.tables.texts[2].x, 5000);
    model.osd.ShowTitle(2, false, {10, 10}, 40);
    model.osd.MoveTitle(2, {20, 20});
    EXPECT_EQ(model.decoder.tables.texts[2].x, 5000);
}

TEST(OSDOverlay, WithoutADecoderKeepsThePlacesAndAfterADetachReachesNoneAgain) {
    COSDOverlay alone;
    EXPECT_FALSE(alone.ShowTime(true, {10, 10}, 40));
    EXPECT_FALSE(alone.MoveTime({20, 30}));
    EXPECT_EQ(alone.GetTimePos().x, 20);
    EXPECT_FALSE(alone.MoveTitle(0, {1, 2}));
    EXPECT_EQ(alone.GetTitlePos(0)->y, 2);
    EXPECT_FALSE(alone.RedrawTime());
    EXPECT_FALSE(alone.RedrawTitles());

    Model model;
    model.osd.SetTitleText(0, L"t");
    model.osd.ShowTitle(0, true, {0, 0}, 40);
    model.osd.ShowTime(true, {0, 100}, 40);
    model.osd.SetTarget(nullptr, 0, 0);
    const int calls = model.decoder.calls;
    model.osd.SetClockText(L"2026-01-02 03:04:05", L"星期五");
    model.osd.ShowTitle(0, true, {0, 0}, 40);
    model.osd.ShowWeek(true);
    model.osd.MoveTime({1, 1});
    EXPECT_FALSE(model.osd.RedrawTitles());
    EXPECT_EQ(model.decoder.calls, calls);
}

// A rebuilt graph brings a new decoder, at the new stream's size: it shows the texts that were shown,
// where they were in the picture.
TEST(OSDOverlay, ANewDecoderShowsWhatTheOldOneShowedWhereItWasInThePicture) {
    Model model;
    model.osd.SetTitleText(2, L"two");
    model.osd.ShowTitle(2, true, {960, 540}, 40);
    model.osd.SetTitleText(3, L"hidden");
    model.osd.ShowTitle(3, false, {300, 300}, 40);
    model.osd.ShowTime(true, {192, 108}, 40);
    model.osd.SetClockText(L"2026-01-02 03:04:05", L"星期五");
    model.osd.SetTarget(nullptr, 0, 0);

    FakeDecoder next;
    model.osd.SetTarget(&next, 1280, 720);
    EXPECT_TRUE(next.tables.drawText);
    EXPECT_TRUE(next.tables.texts[2].shown);
    EXPECT_FALSE(next.tables.texts[3].shown);
    EXPECT_TRUE(next.tables.clock.shown);
    EXPECT_EQ(model.osd.GetTitlePos(2)->x, 639);  // 960 x 6666 / 10000, as the page's own steps
    EXPECT_EQ(model.osd.GetTitlePos(2)->y, 359);
    EXPECT_EQ(model.osd.GetTimePos().x, 127);
    ASSERT_EQ(next.rendered.size(), 2u);
    EXPECT_EQ(next.rendered[0].slot, kOSDClockSlot);
    EXPECT_EQ(next.rendered[0].text, L"2026-01-02 03:04:05");
    EXPECT_EQ(next.rendered[0].at, (Point{127, 71}));
    EXPECT_EQ(next.rendered[1].text, L"two");
    EXPECT_EQ(next.rendered[1].at, (Point{639, 359}));
}

// The live video pump writes the clock while the window thread edits and finally detaches.
TEST(OSDOverlay, TheClockAndThePageNeverReachTheDecoderAtOnce) {
    Model model;
    model.osd.ShowTime(true, {0, 0}, 40);
    std::thread pump([&] {
        for (int second = 0; second < 2000; ++second)
            model.osd.SetClockText(second % 2 ? L"2026-01-02 03:04:05" : L"2026-01-02 03:04:06", L"星期五");
    });
    for (int step = 0; step < 500; ++step) {
        model.osd.SetTitleText(step % kOSDTitleCount, L"title");
        model.osd.ShowTitle(step % kOSDTitleCount, true, {step, step}, 40);
        model.osd.ShowWeek(step % 2 == 0);
        model.osd.MoveTime({step, 0});
    }
    model.osd.SetTarget(nullptr, 0, 0);
    const int calls = model.decoder.calls;
    pump.join();
    EXPECT_FALSE(model.decoder.overlapped);
    EXPECT_EQ(model.decoder.calls, calls);
}

}  // namespace
