// A window on the test's screen that a presenter draws into, and what the screen shows of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "media/render/push_source.h"
#include "platform/handle.h"

// Within a tolerance that covers the rounding of colour conversions.
bool LooksLike(COLORREF seen, Rgb expected);

// A top-level window at the corner of the screen, and the video window that fills it.
class CTestWindow {
public:
    CTestWindow(int width, int height);

    HWND Video() const { return m_video.Get(); }
    void Resize(int width, int height);

    // What the screen shows at this fraction of the video window's width and height.
    COLORREF PixelAt(double fractionX, double fractionY) const;

    // Keeps the window's messages flowing while it waits. False when the time ran out.
    bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000) const;

private:
    using Window = UniqueHandle<HWND, DestroyWindow>;
    Window m_top;
    Window m_video;
};
