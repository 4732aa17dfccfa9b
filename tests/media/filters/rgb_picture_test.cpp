#include "media/filters/rgb_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Studio-range BT.601 of red and blue.
constexpr uint8_t kRed[3] = {81, 90, 240};
constexpr uint8_t kBlue[3] = {41, 240, 110};

// Its top half red, its bottom half blue.
class TwoColourPicture {
public:
    TwoColourPicture(int width, int height) : m_width(width), m_height(height) {
        for (int plane = 0; plane < 3; ++plane) {
            const int planeWidth = plane ? (width + 1) / 2 : width;
            const int planeHeight = plane ? (height + 1) / 2 : height;
            m_planes[plane].resize(static_cast<size_t>(planeWidth) * planeHeight);
            for (int row = 0; row < planeHeight; ++row) {
                const bool top = row < planeHeight / 2;
                std::fill_n(m_planes[plane].begin() + row * planeWidth, planeWidth,
                            top ? kRed[plane] : kBlue[plane]);
            }
        }
    }

    PlanarPicture View() const {
        return {.planes = {m_planes[0].data(), m_planes[1].data(), m_planes[2].data()},
                .lineSizes = {m_width, (m_width + 1) / 2, (m_width + 1) / 2},
                .width = m_width,
                .height = m_height};
    }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_planes[3];
};

enum class Seen { Red, Blue, Black, Other };

Seen ColourAt(const std::vector<uint8_t>& buffer, const RgbLayout& layout, int column, int row) {
    const int line = layout.bottomUp ? layout.rows - 1 - row : row;
    const uint8_t* pixel = buffer.data() + static_cast<size_t>(line) * layout.stride + column * 4;
    const auto is = [&](int blue, int green, int red) {
        return std::abs(pixel[0] - blue) < 12 && std::abs(pixel[1] - green) < 12 &&
               std::abs(pixel[2] - red) < 12;
    };
    if (is(0, 0, 255) && pixel[3] == 255) return Seen::Red;
    if (is(255, 0, 0) && pixel[3] == 255) return Seen::Blue;
    if (is(0, 0, 0)) return Seen::Black;
    return Seen::Other;
}

// The right way up in either row order, with the renderer's stride, black beyond the picture and
// nothing written beyond the layout.
TEST(RgbConverter, WritesThePictureTheRightWayUpInTheLayout) {
    const struct {
        int width, height;
        RgbLayout layout;
    } cases[] = {
        {16, 8, {16, 64, 8, true}},    // as connected: bottom-up
        {16, 8, {16, 64, 8, false}},   // a renderer's top-down rows
        {16, 8, {16, 96, 8, true}},    // a wider stride
        {16, 8, {16, 64, 12, true}},   // more rows than the picture
        {32, 16, {16, 64, 8, false}},  // a larger picture is cut
        // Widths that the scaler's runs of 16 pixels do not fit, in rows with no room beyond.
        {8, 8, {8, 32, 8, false}},
        {26, 8, {26, 104, 8, true}},
        {30, 8, {30, 120, 8, false}},
    };
    RgbConverter converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " into " << c.layout.stride << " x "
                                        << c.layout.rows << (c.layout.bottomUp ? " bottom-up" : ""));
        const TwoColourPicture picture(c.width, c.height);
        std::vector<uint8_t> buffer(c.layout.Bytes() + 16, 0xEE);
        ASSERT_TRUE(converter.Convert(picture.View(), c.layout, std::span(buffer).first(c.layout.Bytes())));
        const int shownRows = std::min(c.height, c.layout.rows);
        for (int row = 0; row < c.layout.rows; ++row) {
            const Seen wanted = row >= shownRows ? Seen::Black : row < c.height / 2 ? Seen::Red : Seen::Blue;
            // The rows beside a change of colour are blended by the chroma's upsampling.
            if (row >= (c.height / 2) - 1 && row <= c.height / 2) continue;
            for (const int column : {0, c.layout.width - 1})
                EXPECT_EQ(ColourAt(buffer, c.layout, column, row), wanted) << row << " " << column;
        }
        for (size_t i = c.layout.Bytes(); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
    }
    std::vector<uint8_t> small(RgbLayout{16, 64, 8}.Bytes() - 1);
    EXPECT_FALSE(converter.Convert(TwoColourPicture(16, 8).View(), {16, 64, 8}, small));
    EXPECT_FALSE(converter.Convert(TwoColourPicture(16, 8).View(), {16, 32, 8}, small));  // a short stride
    EXPECT_FALSE(converter.Convert(TwoColourPicture(16, 8).View(), {}, small));
}

// A full-range picture keeps its range: its grey of 235 stays 235, where studio range makes it white.
TEST(RgbConverter, ConvertsFromThePicturesOwnRange) {
    constexpr int kSize = 16;
    const std::vector<uint8_t> luma(kSize * kSize, 235), chroma(kSize * kSize / 4, 128);
    RgbConverter converter;
    const RgbLayout layout{kSize, kSize * 4, kSize, false};
    for (const auto& [fullRange, grey] : {std::pair{true, 235}, {false, 255}, {true, 235}}) {
        const PlanarPicture picture{.planes = {luma.data(), chroma.data(), chroma.data()},
                                    .lineSizes = {kSize, kSize / 2, kSize / 2},
                                    .width = kSize,
                                    .height = kSize,
                                    .fullRange = fullRange};
        std::vector<uint8_t> buffer(layout.Bytes() + 64, 0xEE);
        ASSERT_TRUE(converter.Convert(picture, layout, std::span(buffer).first(layout.Bytes())));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(buffer[4 * (5 * kSize + 5) + channel], grey, 2) << fullRange << " " << channel;
        for (size_t i = layout.Bytes(); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
    }
}

}  // namespace
