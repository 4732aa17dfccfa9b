// The title overlay filter of the motion-JPEG recording chain: uncompressed RGB frames pass through
// it, and it keeps a title rendered for their format. Writing the title into the frames is not done.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "media/overlay/overlay_controller.h"
#include "platform/dshow/transform_filter.h"
#include "platform/sync.h"

inline constexpr GUID CLSID_FilterTextOverlay = {
    0x8D8CE2D2, 0x30C5, 0x4004, {0xA3, 0x5E, 0xC8, 0x22, 0x35, 0xE1, 0x6E, 0x05}};

enum OverlayMode : int32_t { OVERLAY_NONE = 0, OVERLAY_TITLE = 1 };

class CFilterTextOverlay final : public CTransformFilter {
public:
    CFilterTextOverlay() : CTransformFilter(CLSID_FilterTextOverlay) {}

    void SetOverlayMode(OverlayMode mode) { m_nOverlayMode = mode; }

    // A new controller for the connected input. In another mode there is none, and the result is the
    // mode less one; E_FAIL while the input is unconnected or its format is no VIDEOINFOHEADER.
    HRESULT SetupController();
    // False without a controller.
    bool SetTitleText(const wchar_t* text, int length);
    bool SetTitleColour(uint8_t red, uint8_t green, uint8_t blue);
    // What the recording chain asks for each time it is built: the title mode, with an empty black
    // title, at the top left, in the default size, disabled.
    HRESULT ResetTitle();

    // The controller's view of the frames; empty without a controller.
    std::optional<OverlayFrameFormat> FrameFormat();
    std::optional<PixelKind> GetPixelKind();
    bool HasFrameRate() const { return !m_bNoFrameRate; }

private:
    HRESULT CheckInputType(const CMediaType& input) override;
    std::optional<CMediaType> GetMediaType(const CMediaType& input) override;
    BufferRequest DecideBufferSize(const CMediaType& input) override;
    HRESULT Transform(IMediaSample& input) override;

    std::atomic<OverlayMode> m_nOverlayMode = OVERLAY_NONE;
    CCritSec m_csOverlay;  // guards the controller
    std::unique_ptr<COverlayController> m_pController;
    std::atomic<bool> m_bNoFrameRate = false;
};
