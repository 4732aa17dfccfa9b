// How long the decoder's overlays take on a 1080p picture: 128 motion rectangles, six titles and
// the clock. Prints the median milliseconds of a picture with them and without them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "media/overlay/plane_drawing.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 200;

// White text on black, as the decoder renders it: a stripe pattern stands for the glyphs.
TextSlot Text(int x, int y, int width, int height) {
    TextSlot slot{.x = x, .y = y, .width = width, .height = height, .shown = true};
    slot.bits.resize(size_t{4} * width * height);
    for (size_t i = 0; i < slot.bits.size(); i += 4) slot.bits[i] = (i / 4 % 7 < 3) ? 255 : 0;
    return slot;
}

OverlayTables Tables() {
    OverlayTables tables;
    tables.SetLineWidths(kWidth);
    tables.drawMode = DRAW_OUTLINES;
    for (int i = 0; i < kRegionTableSize; ++i) {
        const int x = 20 + (i % 16) * 118;
        const int y = 20 + (i / 16) * 130;
        tables.SetOutline(i, {{{x, y}, {x + 100, y}, {x + 100, y + 110}, {x, y + 110}}}, i == 0);
    }
    tables.maxOutline = kRegionTableSize - 1;
    tables.drawText = true;
    for (int i = 0; i < kOSDTitleCount; ++i) tables.texts[i] = Text(100, 100 + 120 * i, 600, 60);
    tables.clock = Text(1200, 40, 640, 60);
    return tables;
}

double MedianMs(const std::vector<double>& times) {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

}  // namespace

int main() {
    std::vector<uint8_t> buffer(size_t{kWidth} * kHeight * 3 / 2, 0x80);
    const Yv12Planes planes{
        .y = {buffer.data(), size_t{kWidth} * kHeight},
        .cr = {buffer.data() + size_t{kWidth} * kHeight, size_t{kWidth} * kHeight / 4},
        .cb = {buffer.data() + size_t{kWidth} * kHeight * 5 / 4, size_t{kWidth} * kHeight / 4},
        .stride = kWidth,
        .rows = kHeight,
    };
    const auto timed = [&](const OverlayTables& tables) {
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            DrawOverlays(planes, tables);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return MedianMs(times);
    };
    OverlayTables rectangles = Tables();
    rectangles.drawText = false;
    OverlayTables texts = Tables();
    texts.drawMode = DRAW_NOTHING;
    // The parts first, the whole last: the runner reads the last number.
    std::printf("rectangles %.3f\ntexts %.3f\n", timed(rectangles), timed(texts));
    std::printf("%.3f\n", timed(Tables()));
    return 0;
}
