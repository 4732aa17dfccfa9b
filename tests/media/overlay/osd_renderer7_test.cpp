#include "media/overlay/osd_renderer7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/overlay/test_surface.h"
#include "media/overlay/text_measure.h"

namespace {

constexpr uint32_t kGlyphs = 0x1010B4;
constexpr uint32_t kFrame = 0x1010EB;

// Renders every text as solid glyphs, as wide as the cells of its characters and as tall as its
// font, and keeps what it was asked.
class OSDRenderer7Test : public ::testing::Test {
protected:
    struct Rendering {
        std::wstring text;
        int height;
    };

    OSDRenderer7Test()
        : m_osd(
              [this](std::wstring_view text, int height, int spacing, int extra) -> std::optional<MonoText> {
                  m_rendered.push_back({std::wstring(text), height});
                  MonoText bits{.width = static_cast<int>(MeasureText(text, height, spacing, extra)),
                                .height = height};
                  if (bits.width <= 0 || bits.height <= 0) return {};
                  bits.stride = ((bits.width + 31) >> 3) & ~3;
                  bits.bits.assign(static_cast<size_t>(bits.stride) * bits.height, 0);
                  return bits;
              }) {
        m_osd.SetVideoSize(640, 480);
    }

    TestSurface Draw(int width = 640, int height = 480) {
        TestSurface surface(width, height, width * 4, kXrgb32);
        m_osd.Draw(surface.Canvas(), kXrgb32);
        surface.ExpectGuardsKept();
        return surface;
    }

    std::vector<std::wstring> RenderedTexts() const {
        std::vector<std::wstring> texts;
        for (const Rendering& rendering : m_rendered) texts.push_back(rendering.text);
        return texts;
    }

    std::vector<Rendering> m_rendered;
    COSDRenderer7 m_osd;
};

// The boxes come once the surface's size is known, and are pulled inside the video; each text keeps
// the size it was shown at, with no cap.
TEST_F(OSDRenderer7Test, BoxesAreMeasuredAtTheirOwnSizesAndPulledInside) {
    m_osd.ShowTime(true, {630, 470}, 20);
    EXPECT_EQ(m_osd.GetTimePos(), (Box{630, 470, 0, 0}));
    Draw();
    // 19 narrow characters of 10 pixels.
    EXPECT_EQ(m_osd.GetTimePos(), (Box{450, 460, 190, 20}));
    m_osd.ShowTime(true, {630, 100}, 20);
    EXPECT_EQ(m_osd.GetTimePos(), (Box{450, 100, 190, 20}));
    // The week day makes the box wider, and both edges are pulled back inside.
    m_osd.MoveTime({400, 470});
    m_osd.ShowWeek(true);
    EXPECT_EQ(m_osd.GetTimePos(), (Box{380, 460, 260, 20}));

    m_osd.SetTitleText(0, L"标题", 2);
    m_osd.ShowTitle(0, true, {0, 0}, 200);
    EXPECT_EQ(m_osd.GetTitlePos(0), (Box{0, 0, 400, 200}));
    m_rendered.clear();
    Draw();
    // The clock first, at its own size.
    ASSERT_EQ(m_rendered.size(), 2u);
    EXPECT_EQ(m_rendered[0].height, 20);
    EXPECT_EQ(m_rendered[1].height, 200);
    EXPECT_EQ(m_rendered[1].text, L"标题");

    // On a surface of half the size the font is half as tall, and the boxes stay in video pixels.
    m_rendered.clear();
    Draw(320, 240);
    ASSERT_EQ(m_rendered.size(), 4u);  // measured, then drawn
    EXPECT_EQ(m_rendered.back().height, 100);
    EXPECT_EQ(m_osd.GetTitlePos(0), (Box{0, 0, 400, 200}));
    EXPECT_FALSE(m_osd.GetTitlePos(6));
    EXPECT_EQ(m_osd.ShowTitle(-1, true, {}, 20), 1);
}

TEST_F(OSDRenderer7Test, TheWeekDayGoesBetweenTheDateAndTheTime) {
    const struct {
        const wchar_t* time;
        bool week;
        const wchar_t* drawn;
    } cases[] = {
        {L"2024-01-05 12:34:56", true, L"2024-01-05 星期五 12:34:56"},
        {L"2024-01-05", true, L"2024-01-05 星期五"},
        {L"2024-01-05 12:34:56", false, L"2024-01-05 12:34:56"},
        // Only the form's length of what the pump writes.
        {L"2024-01-05 12:34:56 and more", false, L"2024-01-05 12:34:56"},
    };
    m_osd.ShowTime(true, {10, 10}, 20);
    for (const auto& test : cases) {
        m_osd.ShowWeek(test.week);
        m_osd.SetClockText(test.time, L"星期五");
        Draw();
        EXPECT_EQ(RenderedTexts().back(), test.drawn);
    }
}

// A title shown before it has a text reads "NULL"; a new text shows at the next picture.
TEST_F(OSDRenderer7Test, ATitleShowsWhatItHoldsAtTheNextPicture) {
    Draw();
    m_osd.ShowTitle(2, true, {100, 100}, 20);
    EXPECT_EQ(RenderedTexts(), (std::vector<std::wstring>{L"NULL"}));
    EXPECT_EQ(m_osd.GetTitlePos(2), (Box{100, 100, 40, 20}));
    Draw();
    ASSERT_EQ(m_osd.SetTitleText(2, L"Gate", 4), 0);
    Draw();
    EXPECT_EQ(RenderedTexts().back(), L"Gate");
    m_rendered.clear();
    Draw();
    EXPECT_TRUE(m_rendered.empty()) << "an unchanged text is drawn from what was rendered";
    EXPECT_EQ(m_osd.SetTitleText(6, L"x", 1), 1);
    EXPECT_EQ(m_osd.SetTitleText(0, nullptr, 0), 1);
}

// The frame is the box's two outermost rows and columns, one surface column left of the box: at
// (0, 0) its left edge is cut to one column.
TEST_F(OSDRenderer7Test, ATextStartsOneColumnLeftOfItsBox) {
    m_osd.SetTitleText(0, L"ab", 2);
    m_osd.ShowTitle(0, true, {0, 0}, 10);
    TestSurface surface = Draw();
    // Ten columns from -1: 0 is the frame, 1 to 6 the glyphs, 7 and 8 the frame.
    EXPECT_EQ(surface.Pixel(0, 5), kFrame);
    EXPECT_EQ(surface.Pixel(1, 5), kGlyphs);
    EXPECT_EQ(surface.Pixel(6, 5), kGlyphs);
    EXPECT_EQ(surface.Pixel(7, 5), kFrame);
    EXPECT_EQ(surface.Pixel(8, 5), kFrame);
    EXPECT_EQ(surface.Pixel(9, 5), 0u);
    EXPECT_EQ(surface.Pixel(4, 1), kFrame);
    EXPECT_EQ(surface.Pixel(4, 9), kFrame);
    EXPECT_EQ(surface.Pixel(4, 10), 0u);
}

// A label near the lower right is moved up and left until it fits, in the label colour; grey while
// the page does not edit.
TEST_F(OSDRenderer7Test, ALabelIsMovedInsideTheSurface) {
    for (const auto& [status, colour] : {std::pair{1, kGlyphs}, {0, 0xB4B4B4u}}) {
        m_osd.SetLabelStatus(status);
        TestSurface surface(256, 64, 1024, kXrgb32);
        // 256 x 64 / 2048: a font of 8, so "A" is 4 x 8.
        m_osd.DrawLabel(surface.Canvas(), kXrgb32, L"A", {254, 60});
        EXPECT_EQ(surface.Pixel(252, 56), colour);
        EXPECT_EQ(surface.Pixel(255, 63), colour);
        EXPECT_EQ(surface.Pixel(251, 56), 0u);
        EXPECT_EQ(surface.Pixel(252, 55), 0u);
        surface.ExpectGuardsKept();
    }
}

// What the page placed goes over to a new renderer, at its own video size.
TEST_F(OSDRenderer7Test, ANewRendererTakesOverThePage) {
    m_osd.SetTitleText(1, L"Gate", 4);
    m_osd.ShowTitle(1, true, {320, 240}, 20);
    m_osd.ShowTime(true, {100, 50}, 20);
    m_osd.SetSpacing(2, 3);
    Draw();
    COSDRenderer7 next(nullptr);
    next.SetVideoSize(1280, 960);
    next.TakePageFrom(m_osd);
    EXPECT_EQ(next.GetTitlePos(1)->x, 640);
    EXPECT_EQ(next.GetTitlePos(1)->y, 480);
    EXPECT_EQ(next.GetTimePos().x, 200);
    EXPECT_EQ(next.GetTimePos().y, 100);
}

}  // namespace
