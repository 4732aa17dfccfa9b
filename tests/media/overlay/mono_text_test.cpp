#include "media/overlay/mono_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The last column that holds a glyph's pixel, or -1.
int LastGlyphColumn(const MonoText& text) {
    int last = -1;
    for (int row = 0; row < text.height; ++row) {
        for (int column = 0; column < text.width; ++column) {
            if (text.IsGlyph(column, row)) last = std::max(last, column);
        }
    }
    return last;
}

// GDI's glyphs are the clear bits; the spacing moves each character on and the extra width widens
// the last, so that the bitmap grows by both.
TEST(MonoText, SpacingSpreadsTheGlyphsAndWidensTheBitmap) {
    const auto plain = RenderMonoText(L"II", 24, 0, 0);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(plain->IsWhole());
    EXPECT_EQ(plain->stride % 4, 0);
    EXPECT_GE(plain->stride * 8, plain->width);
    EXPECT_GE(plain->height, 20);
    const int plainLast = LastGlyphColumn(*plain);
    ASSERT_GT(plainLast, 0) << "no glyph was rendered";
    EXPECT_FALSE(plain->IsGlyph(plain->width - 1, 0)) << "the background is the set bits";
    // Each character has at least its cell, whatever the font's own glyphs are.
    EXPECT_GE(plain->width, 24);
    EXPECT_LT(plainLast, plain->width - 1) << "the last glyph was cut";

    const auto spread = RenderMonoText(L"II", 24, 6, 5);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->width, plain->width + 2 * 6 + 5);
    EXPECT_EQ(spread->height, plain->height);
    // The second glyph starts one spacing further on.
    EXPECT_EQ(LastGlyphColumn(*spread) - plainLast, 6);

    EXPECT_FALSE(RenderMonoText(L"", 24, 0, 0));
}

}  // namespace
