// Decoded pictures and the YV12 buffers that renderers give for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// 8-bit 4:2:0 planes in the order Y, Cb, Cr, as decoders hand them out.
struct PlanarPicture {
    std::array<const uint8_t*, 3> planes{};
    std::array<int, 3> lineSizes{};
    int width = 0;
    int height = 0;
    bool fullRange = false;  // luma and chroma over 0 to 255, not studio range
};

// The three planes of a YV12 buffer: Y, then Cr, then Cb, chroma rows half as long and half as many.
struct Yv12Planes {
    std::span<uint8_t> y, cr, cb;
    int stride = 0;  // of the Y rows, in bytes
    int rows = 0;
};

// The renderer's row stride (in luma bytes) and row count.
struct Yv12Layout {
    int stride = 0;
    int rows = 0;

    size_t Bytes() const;
    // Empty when the layout is unknown, odd, or does not fit the buffer.
    std::optional<Yv12Planes> PlanesIn(std::span<uint8_t> buffer) const;
};

// Writes every byte of the planes: the picture where it reaches, black beyond it. Nothing is read
// past the picture's width and height.
void CopyToYv12(const PlanarPicture& picture, const Yv12Planes& target);
