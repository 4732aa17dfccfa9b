#include "media/render/allocator7.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "media/graphs/filter_ctrl.h"
#include "media/render/presenter_fixture.h"
#include "media/render/screen.h"

namespace {

constexpr Rgb kShapes{0x5E, 0xED, 0xFC};
constexpr Rgb kFrame{0x10, 0x10, 0xEB};
constexpr Rgb kGrey{0x80, 0x80, 0x80};
// In a 320 x 240 window, the first row of the frame of a rectangle whose top is at 100 of 480.
constexpr double kTopEdge = 50.5 / 239;

// The middle of each quarter: top left, top right, bottom left, bottom right.
bool ShowsQuarters(const CTestWindow& window, const Rgb (&quarters)[4]) {
    const double places[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int i = 0; i < 4; ++i) {
        if (!LooksLike(window.PixelAt(places[i][0], places[i][1]), quarters[i])) return false;
    }
    return true;
}

// The renderer 7, fed RGB as the decoder feeds it.
class Presenter7Graph : public PresenterFixture<CAllocator7> {
protected:
    void Build(HWND window, int width, int height) {
        BuildGraph(width, height, true, CLSID_VideoRendererDefault, L"Video Mixing Renderer 7", [&] {
            const auto config = Query<IVMRFilterConfig>(m_renderer->Filter());
            ASSERT_TRUE(config);
            ASSERT_EQ(config->SetRenderingMode(VMRMode_Renderless), S_OK);
            ASSERT_EQ(CAllocator7::Install(m_renderer->Filter(), window, m_presenter), S_OK);
            m_presenter->SetVideoSize(width, height);
        });
    }

    void TearDownGraph() {
        if (m_presenter) m_presenter->Detach();
        ReleaseGraph();
    }

    void TearDown() override { TearDownGraph(); }

    // Pushes the picture until the window shows what is asked.
    bool Shows(const CTestWindow& window, const std::vector<uint8_t>& picture,
               const std::function<bool()>& shown) {
        return window.WaitUntil([&] { return m_source->Push(picture) == S_OK && shown(); });
    }
};

// The surfaces come on the device of the presented pictures; the quarters show the right way up,
// the zoom's part fills the window, and the tables' shapes are drawn over the picture.
TEST_F(Presenter7Graph, ShowsEachPictureTheRightWayUpZoomedAndWithTheOverlays) {
    CTestWindow window(320, 240);
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 640, 480));
    const Rgb quarters[4] = {kRed, kGreen, kBlue, kYellow};
    const auto picture = MakeRgbQuarters(640, 480, quarters);
    ASSERT_TRUE(Shows(window, picture, [&] { return ShowsQuarters(window, quarters); }));
    EXPECT_GT(m_presenter->PresentedCount(), 0u);

    m_presenter->SetZoomArea({320, 0, 320, 240});
    EXPECT_TRUE(Shows(window, picture, [&] { return LooksLike(window.PixelAt(0.1, 0.1), kGreen); }));
    EXPECT_TRUE(LooksLike(window.PixelAt(0.9, 0.9), kGreen));
    m_presenter->SetZoomArea({});

    m_presenter->SetRectEditType(EDIT_ROI);
    ASSERT_EQ(m_presenter->EditRectArr(-1, {.p1 = {100, 100}, .p4 = {540, 380}}), 0);
    EXPECT_TRUE(Shows(window, picture, [&] { return LooksLike(window.PixelAt(0.5, kTopEdge), kShapes); }));
    EXPECT_TRUE(LooksLike(window.PixelAt(0.25, 0.25), kRed));
    m_presenter->SetRectStatus(0);
    EXPECT_TRUE(Shows(window, picture, [&] {
        return LooksLike(window.PixelAt(0.5, kTopEdge), Rgb{0x7C, 0x7C, 0x7C});
    }));
}

// A rebuilt graph's presenter shows what the page drew and placed on the one before, at its own
// video size, and the title's glyphs come from GDI's one-bit rendering.
TEST_F(Presenter7Graph, ANewPresenterTakesOverTheRegionsAndTheOSD) {
    CTestWindow window(320, 240);
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 640, 480));
    const Rgb grey[4] = {kGrey, kGrey, kGrey, kGrey};
    const auto small = MakeRgbQuarters(640, 480, grey);
    ASSERT_TRUE(Shows(window, small, [&] { return ShowsQuarters(window, grey); }));
    m_presenter->SetRectEditType(EDIT_ROI);
    ASSERT_EQ(m_presenter->EditRectArr(-1, {.p1 = {100, 100}, .p4 = {540, 380}}), 0);
    m_presenter->EditOSD([](COSDRenderer7& osd) {
        osd.SetTitleText(0, L"VMR7", 4);
        return osd.ShowTitle(0, true, {320, 240}, 48);
    });
    EXPECT_TRUE(Shows(window, small, [&] { return LooksLike(window.PixelAt(0.5, kTopEdge), kShapes); }));
    const Box title = m_presenter->EditOSD([](COSDRenderer7& osd) { return *osd.GetTitlePos(0); });
    EXPECT_EQ(title.x, 320);
    EXPECT_GT(title.width, 48);

    ComPtr<CAllocator7> previous = m_presenter;
    TearDownGraph();
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 1280, 960));
    m_presenter->TakeOverFrom(*previous);
    previous.Reset();
    EditRect rect;
    ASSERT_EQ(m_presenter->GetRectArr(0, rect), 0);
    EXPECT_TRUE(rect.used);
    EXPECT_EQ(rect.p1, (Point{200, 200}));
    EXPECT_EQ(rect.p4, (Point{1080, 760}));
    const auto large = MakeRgbQuarters(1280, 960, grey);
    EXPECT_TRUE(Shows(window, large, [&] { return LooksLike(window.PixelAt(0.5, kTopEdge), kShapes); }));
    const Box moved = m_presenter->EditOSD([](COSDRenderer7& osd) { return *osd.GetTitlePos(0); });
    EXPECT_EQ(moved.x, 640);
    EXPECT_EQ(moved.y, 480);
    // The title's frame, one surface column left of its box.
    const double frameX = 159.5 / 319, frameY = 120.5 / 239;
    EXPECT_TRUE(Shows(window, large, [&] { return LooksLike(window.PixelAt(frameX, frameY), kFrame); }));
}

TEST_F(Presenter7Graph, LivesAsLongAsItsLastHolderAndIsFreedOnce) {
    CTestWindow window(160, 120);
    const Rgb green[4] = {kGreen, kGreen, kGreen, kGreen};
    const auto picture = MakeRgbQuarters(320, 240, green);

    // A rebuild lets go of the presenter while the old renderer still streams.
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 320, 240));
    m_presenter.Reset();
    EXPECT_TRUE(Shows(window, picture, [&] { return ShowsQuarters(window, green); }));
    TearDownGraph();

    // A teardown lets go of the renderer first; the default presenter holds none of ours.
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 320, 240));
    EXPECT_TRUE(Shows(window, picture, [&] { return ShowsQuarters(window, green); }));
    TearDownGraph();
    EXPECT_EQ(m_presenter.Detach()->Release(), 0u) << "something still holds the presenter";
}

TEST_F(Presenter7Graph, ANotWindowIsRefusedAndNothingIsInstalled) {
    m_graph = CGraphCtrl::Create();
    ASSERT_TRUE(m_graph);
    m_renderer.emplace(*m_graph, CLSID_VideoRendererDefault, L"Video Renderer");
    ASSERT_EQ(m_renderer->CreateInstance(), S_OK);
    ASSERT_EQ(Query<IVMRFilterConfig>(m_renderer->Filter())->SetRenderingMode(VMRMode_Renderless), S_OK);
    EXPECT_EQ(CAllocator7::Install(m_renderer->Filter(), nullptr, m_presenter), E_INVALIDARG);
    EXPECT_FALSE(m_presenter);
    EXPECT_EQ(CAllocator7::Install(nullptr, GetDesktopWindow(), m_presenter), E_POINTER);
    EXPECT_FALSE(m_presenter);
}

TEST_F(Presenter7Graph, PresentsFullHdIntoAHalfSizeWindow) {
    constexpr int kPictures = 100;
    CTestWindow window(960, 540);
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 1920, 1080));
    const Rgb quarters[4] = {kRed, kGreen, kBlue, kYellow};
    const auto picture = MakeRgbQuarters(1920, 1080, quarters);
    ASSERT_TRUE(Shows(window, picture, [&] { return ShowsQuarters(window, quarters); }));

    const uint64_t before = m_presenter->PresentedCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) ASSERT_EQ(m_source->Push(picture), S_OK);
    ASSERT_TRUE(window.WaitUntil([&] { return m_presenter->PresentedCount() - before >= kPictures; }));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double rate = kPictures / spent.count();
    std::printf("1920 x 1080 RGB through the renderer 7 into 960 x 540: %.0f pictures a second\n", rate);
    RecordProperty("PicturesPerSecond", static_cast<int>(rate));
    EXPECT_GE(rate, 20);
}

}  // namespace
