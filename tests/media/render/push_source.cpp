/*
 * Makes test pictures and feeds them into a graph as a live source. The Make functions lay out the
 * bytes just as the output pin's media type describes them, and Push copies them unchanged into a
 * sample, so layout, type and buffer size must be changed together.
 */
#include "media/render/push_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kYV12 = MAKEFOURCC('Y', 'V', '1', '2');

// Rounds first, then limits to a byte: 96.62 gives 97 and -3.2 gives 0.
uint8_t Clamp(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

// Black gives (16, 128, 128) and white a luma of 235. The test red (220, 40, 40) gives y 97, cb
// 101 and cr 207.
YCbCr ToYCbCr(Rgb colour) {
    const double y = 16 + 0.257 * colour.r + 0.504 * colour.g + 0.098 * colour.b;
    const double cb = 128 - 0.148 * colour.r - 0.291 * colour.g + 0.439 * colour.b;
    const double cr = 128 + 0.439 * colour.r - 0.368 * colour.g - 0.071 * colour.b;
    return {Clamp(y), Clamp(cb), Clamp(cr)};
}

// Width and height must be even, as the chroma planes halve both. For 640 x 480 the buffer has
// 460800 bytes, with V at 307200 and U at 384000.
std::vector<uint8_t> MakeQuarters(int width, int height, const YCbCr (&quarters)[4]) {
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2);
    const auto fillPlane = [&](uint8_t* plane, int planeWidth, int planeHeight, uint8_t YCbCr::*component) {
        for (int row = 0; row < planeHeight; ++row) {
            for (int column = 0; column < planeWidth; ++column) {
                // The lower half adds 2 and the right half adds 1: row 300 of 480 and column 100
                // of 640 give 2, the bottom left.
                const int quarter = (row >= planeHeight / 2) * 2 + (column >= planeWidth / 2);
                plane[row * planeWidth + column] = quarters[quarter].*component;
            }
        }
    };
    uint8_t* const y = picture.data();
    uint8_t* const v = y + width * height;  // YV12 has V before U
    uint8_t* const u = v + width * height / 4;
    fillPlane(y, width, height, &YCbCr::y);
    fillPlane(v, width / 2, height / 2, &YCbCr::cr);
    fillPlane(u, width / 2, height / 2, &YCbCr::cb);
    return picture;
}

std::vector<uint8_t> MakeRgbQuarters(int width, int height, const Rgb (&quarters)[4]) {
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // Bottom-up: the first row of the buffer is the picture's last.
        uint8_t* line = picture.data() + static_cast<size_t>(height - 1 - row) * width * 4;
        for (int column = 0; column < width; ++column, line += 4) {
            const Rgb& colour = quarters[(row >= height / 2) * 2 + (column >= width / 2)];
            // The channels are ints and must lie within 0 to 255, as the cast would wrap others.
            line[0] = static_cast<uint8_t>(colour.b);
            line[1] = static_cast<uint8_t>(colour.g);
            line[2] = static_cast<uint8_t>(colour.r);
            line[3] = 0xFF;
        }
    }
    return picture;
}

CPushSource::CPushSource(int width, int height, bool rgb)
    : CBaseFilter(GUID_NULL), m_nWidth(width), m_nHeight(height), m_bRgb(rgb) {}

// Fails with VFW_E_NOT_COMMITTED when the pin has no buffer to give. A picture larger than the
// buffer is cut, and a shorter one sets a shorter data length.
HRESULT CPushSource::Push(std::span<const uint8_t> picture) {
    const auto sample = m_pin.GetDeliveryBuffer();
    if (!sample) return VFW_E_NOT_COMMITTED;
    const auto buffer = SampleBuffer(*sample);
    const size_t size = std::min(buffer.size(), picture.size());
    std::memcpy(buffer.data(), picture.data(), size);
    sample->SetActualDataLength(static_cast<long>(size));
    sample->SetTime(nullptr, nullptr);  // live: shown when it arrives
    sample->SetSyncPoint(TRUE);
    return m_pin.Deliver(*sample);
}

// The width must match exactly because Push copies rows without padding. The sign of the height,
// which tells the row order, is ignored.
HRESULT CPushSource::OutputPin::CheckMediaType(const CMediaType& type) {
    const auto own = GetMediaType();
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    return own->Matches(type) && info && info->bmiHeader.biWidth == m_owner.m_nWidth &&
                   std::abs(info->bmiHeader.biHeight) == m_owner.m_nHeight
               ? S_OK
               : S_FALSE;
}

std::optional<CMediaType> CPushSource::OutputPin::GetMediaType() {
    BITMAPINFOHEADER header{};
    header.biWidth = m_owner.m_nWidth;
    // A positive height means bottom-up rows for RGB, the order that MakeRgbQuarters writes.
    header.biHeight = m_owner.m_nHeight;
    if (m_owner.m_bRgb) {
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        return CMediaType::Video(MEDIASUBTYPE_ARGB32, header);
    }
    header.biBitCount = 12;
    header.biCompression = kYV12;
    return CMediaType::Video(MEDIASUBTYPE_YV12, header);
}

BufferRequest CPushSource::OutputPin::DecideBufferSize() {
    // The size is that of one whole picture: for 1920 x 1080, 8294400 bytes as RGB and 3110400 as
    // YV12.
    return {2, m_owner.m_nWidth * m_owner.m_nHeight * (m_owner.m_bRgb ? 4 : 3) / (m_owner.m_bRgb ? 1 : 2)};
}
