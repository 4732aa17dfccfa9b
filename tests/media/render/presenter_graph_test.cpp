/*
 * Plays YV12 pictures through a real graph, from the push source over the system's renderer 9 to a
 * CAllocator, and reads the result back from the screen. Quarters makes the pictures and
 * recognizes them in the window; tests push a picture again and again until it shows, as the
 * renderer may present it later than Push returns. Other tests cover the presenter's lifetime, its
 * throughput and, without any pictures, how CFilterCtrl holds its filter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "media/graphs/filter_ctrl.h"
#include "media/render/allocator9.h"
#include "media/render/presenter_fixture.h"
#include "media/render/screen.h"

namespace {

// Four colours make a picture that also reveals flipping, mirroring or a wrong scale, which a
// single colour would hide.
struct Quarters {
    Rgb colours[4];  // top left, top right, bottom left, bottom right

    std::vector<uint8_t> Picture(int width, int height) const {
        const YCbCr planes[4] = {ToYCbCr(colours[0]), ToYCbCr(colours[1]), ToYCbCr(colours[2]),
                                 ToYCbCr(colours[3])};
        return MakeQuarters(width, height, planes);
    }

    // What the screen shows where the quarters should be, for a failure's message.
    static std::string Seen(const CTestWindow& window) {
        std::string seen;
        for (const auto& [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
            const COLORREF pixel = window.PixelAt(x, y);
            char text[32];
            std::snprintf(text, sizeof text, "(%d, %d, %d) ", GetRValue(pixel), GetGValue(pixel),
                          GetBValue(pixel));
            seen += text;
        }
        return seen;
    }

    // The middle of each quarter and the window's corners.
    bool AreShownIn(const CTestWindow& window) const {
        // Each quarter is checked at its middle and at the window corner it touches, so a picture
        // that is shifted or does not reach the edges fails. Fraction 1 is the last pixel, not one
        // beyond it.
        const double places[4][2][2] = {
            {{0.25, 0.25}, {0, 0}}, {{0.75, 0.25}, {1, 0}}, {{0.25, 0.75}, {0, 1}}, {{0.75, 0.75}, {1, 1}}};
        for (int i = 0; i < 4; ++i) {
            for (const auto& place : places[i]) {
                if (!LooksLike(window.PixelAt(place[0], place[1]), colours[i])) return false;
            }
        }
        return true;
    }
};

// The renderer 9, fed YV12 as the decoder feeds it.
class PresenterGraph : public PresenterFixture<CAllocator> {
protected:
    void Build(HWND window, int width, int height) {
        // BuildGraph runs this step before the renderer joins the graph, because the mode and the
        // number of streams can be set only while its pins are unconnected. A failed assertion
        // leaves just the lambda; BuildGraph then stops on it.
        BuildGraph(width, height, false, CLSID_VideoMixingRenderer9, L"Video Mixing Renderer 9", [&] {
            const auto config = Query<IVMRFilterConfig9>(m_renderer->Filter());
            ASSERT_TRUE(config);
            ASSERT_EQ(config->SetRenderingMode(VMR9Mode_Renderless), S_OK);
            ASSERT_EQ(config->SetNumberOfStreams(2), S_OK);
            ASSERT_EQ(CAllocator::Install(m_renderer->Filter(), window, m_presenter), S_OK);
        });
    }

    void TearDownGraph() { ReleaseGraph(); }
    // Also runs after tests that have torn the graph down themselves; releasing an empty graph
    // does nothing.
    void TearDown() override { TearDownGraph(); }
};

TEST_F(PresenterGraph, ShowsEachPictureOverTheWholeWindowAlsoAfterAResize) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    CTestWindow window(320, 240);
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), kWidth, kHeight));

    const Quarters first{{kRed, kGreen, kBlue, kYellow}};
    // Every quarter has another colour than in the first picture, so one left over on the screen
    // cannot pass for the new one.
    const Quarters second{{kYellow, kRed, kGreen, kBlue}};
    const auto shows = [&](const Quarters& quarters) {
        const auto picture = quarters.Picture(kWidth, kHeight);
        const bool shown =
            window.WaitUntil([&] { return m_source->Push(picture) == S_OK && quarters.AreShownIn(window); });
        if (!shown) ADD_FAILURE() << "the screen shows " << Quarters::Seen(window);
        return shown;
    };
    ASSERT_TRUE(shows(first));
    EXPECT_TRUE(shows(second));
    EXPECT_TRUE(shows(first));

    window.Resize(480, 400);
    // Raised by hand after the resize; the presenter must clear it once it has adapted, which is
    // checked after the picture shows.
    m_presenter->m_bResetRequest = true;
    EXPECT_TRUE(shows(second));
    EXPECT_FALSE(m_presenter->m_bResetRequest);
}

TEST_F(PresenterGraph, LivesAsLongAsItsLastHolder) {
    CTestWindow window(160, 120);
    const auto shows = [&](Rgb colour) {
        const Quarters quarters{{colour, colour, colour, colour}};
        const auto picture = quarters.Picture(320, 240);
        return window.WaitUntil(
            [&] { return m_source->Push(picture) == S_OK && quarters.AreShownIn(window); });
    };

    // A rebuild lets go of the presenter while the old renderer still streams.
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 320, 240));
    // From here only the renderer's side keeps the presenter alive, and pictures must still get
    // through.
    m_presenter.Reset();
    EXPECT_TRUE(shows(kGreen));
    TearDownGraph();

    // A teardown lets go of the renderer first.
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 320, 240));
    EXPECT_TRUE(shows(kRed));
    TearDownGraph();
    // Detach gives up the pointer without releasing it, so the Release here is the only one and
    // returns the count left. Zero means that this was the last reference.
    EXPECT_EQ(m_presenter.Detach()->Release(), 0u) << "the renderer still holds the presenter";
}

TEST_F(PresenterGraph, PresentsFullHdIntoAHalfSizeWindow) {
    constexpr int kPictures = 200;
    CTestWindow window(960, 540);
    ASSERT_NO_FATAL_FAILURE(Build(window.Video(), 1920, 1080));
    const Quarters quarters{{kRed, kGreen, kBlue, kYellow}};
    const auto picture = quarters.Picture(1920, 1080);
    ASSERT_TRUE(
        window.WaitUntil([&] { return m_source->Push(picture) == S_OK && quarters.AreShownIn(window); }));

    // Taken after the first picture has shown, so the time to start up stays out of the
    // measurement.
    const uint64_t before = m_presenter->PresentedCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) ASSERT_EQ(m_source->Push(picture), S_OK);
    // Push can return before its picture is presented, so the clock stops only when the count has
    // grown by 200. The samples carry no times, so the rate is not held to a schedule: 200
    // pictures in 2 seconds give 100.
    ASSERT_TRUE(window.WaitUntil([&] { return m_presenter->PresentedCount() - before >= kPictures; }));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double rate = kPictures / spent.count();
    std::printf("1920 x 1080 YV12 into 960 x 540: %.0f pictures a second\n", rate);
    RecordProperty("PicturesPerSecond", static_cast<int>(rate));
}

TEST(FilterCtrl, HoldsOneFilterAndAnswersOneWheneverItIsLeftWithout) {
    // Declared first so that COM ends only after the filters and the graph are gone.
    const ComApartment apartment;
    const auto graph = CGraphCtrl::Create();
    ASSERT_TRUE(graph);
    CFilterCtrl renderer(*graph, CLSID_VideoMixingRenderer9, L"Video Renderer");
    // AddToGraph creates the filter itself; no CreateInstance has to come first.
    EXPECT_EQ(renderer.AddToGraph(), S_OK);
    EXPECT_NE(renderer.Filter(), nullptr);
    // A second request lets go of the first filter instead of making another.
    EXPECT_EQ(renderer.AddToGraph(), CFilterCtrl::kNoFilter);
    EXPECT_EQ(renderer.Filter(), nullptr);
    // Being emptied is not final: the next request makes a filter again, and the one after that
    // drops it.
    EXPECT_EQ(renderer.CreateInstance(), S_OK);
    EXPECT_EQ(renderer.CreateInstance(), CFilterCtrl::kNoFilter);
    EXPECT_EQ(renderer.Filter(), nullptr);

    // An identifier with no registered class, so creation fails and both calls must report it.
    constexpr GUID kNoSuchClass = {
        0x5A1D0E2C, 0x7B44, 0x4C1E, {0x9F, 0x31, 0x0D, 0x6A, 0x2E, 0x8B, 0x47, 0x13}};
    CFilterCtrl missing(*graph, kNoSuchClass, L"Missing");
    EXPECT_EQ(missing.CreateInstance(), CFilterCtrl::kNoFilter);
    EXPECT_EQ(missing.AddToGraph(), CFilterCtrl::kNoFilter);
    EXPECT_EQ(missing.Filter(), nullptr);
}

}  // namespace
