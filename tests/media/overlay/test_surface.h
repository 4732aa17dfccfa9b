// A locked surface in memory for the VMR7 path's drawing, with guard bytes around its pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/overlay/surface_drawing.h"

inline constexpr uint8_t kGuardByte = 0xEE;
inline constexpr size_t kGuardBytes = 64;
inline const SurfaceFormat kXrgb32{};
inline const SurfaceFormat kRgb565{
    .bytesPerPixel = 2, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F};

// A locked surface: rows of pitch bytes, the padding beyond each row's pixels and the bytes after
// the last row filled with guard bytes, the pixels with zero.
class TestSurface {
public:
    TestSurface(int width, int height, int pitch, const SurfaceFormat& format)
        : m_width(width),
          m_height(height),
          m_pitch(pitch),
          m_format(format),
          m_bytes(static_cast<size_t>(pitch) * height + kGuardBytes, kGuardByte) {
        for (int row = 0; row < height; ++row)
            std::memset(m_bytes.data() + row * pitch, 0, static_cast<size_t>(width) * format.bytesPerPixel);
    }

    SurfaceCanvas Canvas() {
        return SurfaceCanvas(std::span(m_bytes).first(m_bytes.size() - kGuardBytes), m_pitch, m_width,
                             m_height, m_format);
    }

    uint32_t Pixel(int column, int row) const {
        uint32_t value = 0;
        std::memcpy(&value, m_bytes.data() + row * m_pitch + column * m_format.bytesPerPixel,
                    static_cast<size_t>(m_format.bytesPerPixel));
        return m_format.bytesPerPixel == 4 ? value : value & ((1u << (8 * m_format.bytesPerPixel)) - 1);
    }

    // One character a pixel: '.' untouched, '#' any colour.
    std::string Art() const {
        std::string art;
        for (int row = 0; row < m_height; ++row) {
            for (int column = 0; column < m_width; ++column) art += Pixel(column, row) ? '#' : '.';
            art += '\n';
        }
        return art;
    }

    void ExpectGuardsKept() const {
        for (int row = 0; row < m_height; ++row) {
            for (int i = m_width * m_format.bytesPerPixel; i < m_pitch; ++i)
                ASSERT_EQ(m_bytes[row * m_pitch + i], kGuardByte) << "row " << row;
        }
        for (size_t i = m_bytes.size() - kGuardBytes; i < m_bytes.size(); ++i)
            ASSERT_EQ(m_bytes[i], kGuardByte);
    }

private:
    int m_width, m_height, m_pitch;
    SurfaceFormat m_format;
    std::vector<uint8_t> m_bytes;
};
