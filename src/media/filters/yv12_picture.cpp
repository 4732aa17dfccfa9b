#include "media/filters/yv12_picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

void CopyPlane(const uint8_t* source, int lineSize, int width, int height, std::span<uint8_t> target,
               int stride, int rows, uint8_t blank) {
    const size_t copied = static_cast<size_t>(std::clamp(width, 0, stride));
    const int copiedRows = source ? std::clamp(height, 0, rows) : 0;
    for (int row = 0; row < rows; ++row) {
        uint8_t* line = target.data() + static_cast<size_t>(row) * stride;
        size_t done = 0;
        if (row < copiedRows) {
            std::memcpy(line, source + static_cast<ptrdiff_t>(row) * lineSize, copied);
            done = copied;
        }
        std::memset(line + done, blank, static_cast<size_t>(stride) - done);
    }
}

}  // namespace

size_t Yv12Layout::Bytes() const {
    const size_t luma = static_cast<size_t>(stride) * static_cast<size_t>(rows);
    return luma + luma / 2;
}

std::optional<Yv12Planes> Yv12Layout::PlanesIn(std::span<uint8_t> buffer) const {
    if (stride <= 0 || rows <= 0 || stride % 2 || rows % 2 || buffer.size() < Bytes()) return {};
    const size_t luma = static_cast<size_t>(stride) * static_cast<size_t>(rows);
    return Yv12Planes{.y = buffer.first(luma),
                      .cr = buffer.subspan(luma, luma / 4),
                      .cb = buffer.subspan(luma + luma / 4, luma / 4),
                      .stride = stride,
                      .rows = rows};
}

void CopyToYv12(const PlanarPicture& picture, const Yv12Planes& target) {
    const int chromaWidth = (picture.width + 1) / 2;
    const int chromaHeight = (picture.height + 1) / 2;
    CopyPlane(picture.planes[0], picture.lineSizes[0], picture.width, picture.height, target.y, target.stride,
              target.rows, kBlackLuma);
    CopyPlane(picture.planes[2], picture.lineSizes[2], chromaWidth, chromaHeight, target.cr,
              target.stride / 2, target.rows / 2, kNeutralChroma);
    CopyPlane(picture.planes[1], picture.lineSizes[1], chromaWidth, chromaHeight, target.cb,
              target.stride / 2, target.rows / 2, kNeutralChroma);
}
