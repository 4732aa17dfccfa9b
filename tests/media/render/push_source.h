// A live source of YV12 or 32-bit RGB pictures that the test hands it one by one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/dshow/input_pin.h"
#include "platform/dshow/output_pin.h"

struct YCbCr {
    uint8_t y, cb, cr;
};

struct Rgb {
    int r, g, b;
};

// BT.601 with studio range, as video is.
YCbCr ToYCbCr(Rgb colour);

// A picture in four quarters: top left, top right, bottom left, bottom right.
std::vector<uint8_t> MakeQuarters(int width, int height, const YCbCr (&quarters)[4]);
// The same in bottom-up rows of blue, green, red and an opaque byte.
std::vector<uint8_t> MakeRgbQuarters(int width, int height, const Rgb (&quarters)[4]);

class CPushSource final : public CBaseFilter {
public:
    // RGB pictures have the subtype of the preview decoder's.
    CPushSource(int width, int height, bool rgb = false);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

    // Sends one picture of width x height x 3 / 2 (or 4) bytes downstream, on the caller's thread.
    HRESULT Push(std::span<const uint8_t> picture);

private:
    class OutputPin final : public CBaseOutputPin {
    public:
        OutputPin(CPushSource& owner) : CBaseOutputPin(owner, L"Out"), m_owner(owner) {}
        HRESULT CheckMediaType(const CMediaType& type) override;
        std::optional<CMediaType> GetMediaType() override;

    private:
        BufferRequest DecideBufferSize() override;
        CPushSource& m_owner;
    };

    const int m_nWidth;
    const int m_nHeight;
    const bool m_bRgb;
    OutputPin m_pin{*this};
};
