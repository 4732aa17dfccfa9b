// The 32-bit pictures of the Video Mixing Renderer 7 path: blue, green, red and an opaque byte.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "media/filters/yv12_picture.h"
#include "platform/ffmpeg.h"

// The rows of a buffer as the connection's bitmap header lays them out.
struct RgbLayout {
    int width = 0;   // pixels of a row
    int stride = 0;  // bytes of a row
    int rows = 0;
    bool bottomUp = true;  // a positive height in a bitmap header: the last row of the buffer is the top

    size_t Bytes() const;
    bool FitsIn(size_t bufferBytes) const;
};

// Converts decoded pictures with the colours of BT.601, as the YV12 path's renderer shows them, in
// the picture's own range.
class RgbConverter {
public:
    // Writes every pixel row of the layout: the picture the right way up where it reaches, black
    // beyond it. False when the layout is unknown or larger than the buffer, or no conversion can
    // be made; nothing is read past the picture's width and height.
    bool Convert(const PlanarPicture& picture, const RgbLayout& layout, std::span<uint8_t> buffer);

private:
    ScalerPtr m_scaler;
    std::vector<uint8_t> m_rows;  // for a width that the scaler's runs do not fit
};
