/*
 * Converts a planar 4:2:0 picture into 32-bit BGRA rows with the renderer's stride and row order.
 * Nothing is resized: a larger picture is cropped at the right and bottom, a smaller one is
 * padded. The scaler and the spare rows are kept from call to call, so a converter serves one call
 * at a time.
 */
#include "media/filters/rgb_picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBytesPerPixel = 4;
// The scaler's vector code writes the pixels of a row in runs of this many, past a width between.
constexpr int kScalerRun = 16;

// The codec's own range, so that a full-range camera keeps its blacks and whites.
bool UseRange(SwsContext& scaler, bool fullRange) {
    // The tables and the other settings are read only to be handed back unchanged; just the source
    // range differs.
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(&scaler, &inverse, &sourceRange, &table, &targetRange, &brightness,
                                 &contrast, &saturation) < 0)
        return false;
    // A reused scaler keeps the range of the picture before, so it is compared each time and set
    // only on a change.
    if (sourceRange == int{fullRange}) return true;
    return sws_setColorspaceDetails(&scaler, inverse, fullRange, table, targetRange, brightness, contrast,
                                    saturation) >= 0;
}

}  // namespace

size_t RgbLayout::Bytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(rows); }

// The 64-bit product cannot overflow, and the earlier tests leave stride and rows positive before
// Bytes() casts them to unsigned.
bool RgbLayout::FitsIn(size_t bufferBytes) const {
    return width > 0 && rows > 0 && int64_t{stride} >= int64_t{width} * kBytesPerPixel &&
           Bytes() <= bufferBytes;
}

bool RgbConverter::Convert(const PlanarPicture& picture, const RgbLayout& layout, std::span<uint8_t> buffer) {
    if (!layout.FitsIn(buffer.size())) return false;
    const int width = std::min(picture.width, layout.width);
    const int height = std::min(picture.height, layout.rows);
    if (width <= 0 || height <= 0 || !picture.planes[0] || !picture.planes[1] || !picture.planes[2])
        return false;
    // The call takes over the old scaler, returning it when the sizes match and freeing it
    // otherwise, so m_scaler must give it up first.
    SwsContext* scaler =
        sws_getCachedContext(m_scaler.Release(), width, height, AV_PIX_FMT_YUV420P, width, height,
                             AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_scaler.Reset(scaler);
    if (!scaler || !UseRange(*scaler, picture.fullRange)) return false;
    // A picture smaller than the layout leaves black around it.
    if (width < layout.width || height < layout.rows) std::memset(buffer.data(), 0, layout.Bytes());
    uint8_t* top = buffer.data();
    int lineSize = layout.stride;
    if (layout.bottomUp) {
        // Bottom-up rows start at the last one and step backwards: with 1,080 rows of 7,680 bytes,
        // the picture's top row lies at byte 8,286,720.
        top += static_cast<ptrdiff_t>(layout.rows - 1) * layout.stride;
        lineSize = -lineSize;
    }
    const uint8_t* const source[4] = {picture.planes[0], picture.planes[1], picture.planes[2], nullptr};
    const int sourceLines[4] = {picture.lineSizes[0], picture.lineSizes[1], picture.lineSizes[2], 0};
    // A width such as 1,920, which is 120 runs, ends exactly on a run, so the scaler can write
    // straight into the buffer.
    if (width % kScalerRun == 0) {
        uint8_t* const target[4] = {top, nullptr, nullptr, nullptr};
        const int targetLines[4] = {lineSize, 0, 0, 0};
        return sws_scale(scaler, source, sourceLines, 0, height, target, targetLines) == height;
    }
    // The scaler writes whole runs of pixels: a row of another width goes through rows of room.
    const int roomy = (width / kScalerRun + 1) * kScalerRun * kBytesPerPixel;
    // A width of 1,000 gets rows of 63 runs, 1,008 pixels or 4,032 bytes, of which the loop below
    // copies 4,000.
    m_rows.resize(static_cast<size_t>(roomy) * height);
    uint8_t* const target[4] = {m_rows.data(), nullptr, nullptr, nullptr};
    const int targetLines[4] = {roomy, 0, 0, 0};
    if (sws_scale(scaler, source, sourceLines, 0, height, target, targetLines) != height) return false;
    for (int row = 0; row < height; ++row) {
        std::memcpy(top + static_cast<ptrdiff_t>(row) * lineSize,
                    m_rows.data() + static_cast<size_t>(row) * roomy,
                    static_cast<size_t>(width) * kBytesPerPixel);
    }
    return true;
}
