/*
 * Puts a real window on the desktop and reads its pixels back from the screen, so tests judge what
 * a user would see. WaitUntil keeps the windows' messages flowing while a test polls for a
 * picture.
 */
#include "media/render/screen.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr wchar_t kClassName[] = L"vkcamera test video";
// Allowed in each channel for losses in colour conversion and scaling: 220 accepts 196 to 244.
constexpr int kTolerance = 24;

void RegisterOnce() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        // No background: the presenter alone paints the window.
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

// Fits the one-argument form that UniqueHandle calls; the null window matches the GetDC(nullptr)
// in PixelAt.
void ReleaseScreenDC(HDC dc) { ReleaseDC(nullptr, dc); }

}  // namespace

bool LooksLike(COLORREF seen, Rgb expected) {
    return std::abs(GetRValue(seen) - expected.r) <= kTolerance &&
           std::abs(GetGValue(seen) - expected.g) <= kTolerance &&
           std::abs(GetBValue(seen) - expected.b) <= kTolerance;
}

CTestWindow::CTestWindow(int width, int height) {
    RegisterOnce();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Topmost, so that other windows do not normally cover the pixels that PixelAt reads.
    m_top = Window(CreateWindowExW(WS_EX_TOPMOST, kClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                   0, width, height, nullptr, nullptr, instance, nullptr));
    m_video = Window(CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                                     height, m_top.Get(), nullptr, instance, nullptr));
    // Handles the messages of the creation once and returns at once.
    WaitUntil([] { return true; });
}

void CTestWindow::Resize(int width, int height) {
    // Both need the new size: a child does not grow with its parent, and the parent clips it.
    SetWindowPos(m_top.Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(m_video.Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

COLORREF CTestWindow::PixelAt(double fractionX, double fractionY) const {
    RECT client{};
    GetClientRect(m_video.Get(), &client);
    // In a client area 320 wide, 0.5 gives column 159 and 1 gives 319, the last one.
    POINT point{static_cast<LONG>((client.right - 1) * fractionX),
                static_cast<LONG>((client.bottom - 1) * fractionY)};
    ClientToScreen(m_video.Get(), &point);
    const UniqueHandle<HDC, ReleaseScreenDC> screen(GetDC(nullptr));
    return GetPixel(screen.Get(), point.x, point.y);
}

bool CTestWindow::WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // The windows belong to this thread, so their messages are handled only here.
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
        if (condition()) return true;
        // Tested after the condition, which therefore runs at least once even with a timeout of
        // zero.
        if (GetTickCount64() >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
