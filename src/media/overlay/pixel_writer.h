// Writers of one pixel of an uncompressed RGB frame, in the title's colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// The layouts of the frames that a title can go into.
enum PixelKind : int32_t {
    PIXEL_UNKNOWN = 0,
    PIXEL_RGB8 = 1,
    PIXEL_RGB555 = 2,
    PIXEL_RGB565 = 3,
    PIXEL_RGB24 = 4,
    PIXEL_RGB32 = 5,
};

// Writes nothing itself; it only inverts. A pixel shorter than the writer's size is left alone.
class CBasePixel {
public:
    CBasePixel() = default;
    CBasePixel(const CBasePixel&) = delete;
    CBasePixel& operator=(const CBasePixel&) = delete;
    virtual ~CBasePixel() = default;

    virtual void SetPixel(std::span<uint8_t> pixel);
    virtual void InvertPixel(std::span<uint8_t> pixel);
    // Runs after every change of colour.
    virtual void UpdateColour() {}

    void SetColour(uint8_t red, uint8_t green, uint8_t blue);
    int BytesPerPixel() const { return m_nBytesPerPixel; }

protected:
    explicit CBasePixel(uint8_t bytesPerPixel) : m_nBytesPerPixel(bytesPerPixel) {}

    uint8_t m_red = 0;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;

private:
    const uint8_t m_nBytesPerPixel = 1;
};

// The colour's bytes are made once for each colour, not for each pixel.
template <uint8_t Bytes>
class CPackedPixel : public CBasePixel {
public:
    CPackedPixel() : CBasePixel(Bytes) {}

    void SetPixel(std::span<uint8_t> pixel) override;
    void UpdateColour() override;

private:
    std::array<uint8_t, Bytes> m_packed{};
};

// Blue, green, red.
class CPixelRGB24 final : public CPackedPixel<3> {};
// Blue, green, red and a zero byte.
class CPixelRGB32 final : public CPackedPixel<4> {};
