/*
 * Keeps a colour and writes it into single pixels of three or four bytes. SetColour only stores
 * the components; UpdateColour packs them for SetPixel to copy, so it must run before a new colour
 * shows.
 */
#include "media/overlay/pixel_writer.h"

#include <algorithm>

void CBasePixel::SetPixel(std::span<uint8_t>) {}

void CBasePixel::InvertPixel(std::span<uint8_t> pixel) {
    if (pixel.size() < m_nBytesPerPixel) return;
    for (uint8_t& byte : pixel.first(m_nBytesPerPixel)) byte = static_cast<uint8_t>(~byte);
}

void CBasePixel::SetColour(uint8_t red, uint8_t green, uint8_t blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
}

template <uint8_t Bytes>
void CPackedPixel<Bytes>::SetPixel(std::span<uint8_t> pixel) {
    if (pixel.size() >= Bytes) std::ranges::copy(m_packed, pixel.begin());
}

template <uint8_t Bytes>
void CPackedPixel<Bytes>::UpdateColour() {
    m_packed = {};
    m_packed[0] = m_blue;
    m_packed[1] = m_green;
    m_packed[2] = m_red;
}

// The members are defined in this source, so other sources can link only the sizes instantiated
// here.
template class CPackedPixel<3>;
template class CPackedPixel<4>;
