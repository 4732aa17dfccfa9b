// Owners for GDI+: the library for a span of work, and its images.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "platform/handle.h"

// GDI+ runs from the constructor to the destructor; test it before use.
class GdiplusSession {
public:
    GdiplusSession() {
        const Gdiplus::GdiplusStartupInput input;
        m_started = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    ~GdiplusSession() {
        if (m_started) Gdiplus::GdiplusShutdown(m_token);
    }

    explicit operator bool() const { return m_started; }

private:
    ULONG_PTR m_token = 0;
    bool m_started = false;
};

inline void DisposeGdiplusImage(Gdiplus::GpImage* image) { Gdiplus::DllExports::GdipDisposeImage(image); }

using GdiplusBitmap = UniqueHandle<Gdiplus::GpBitmap*, DisposeGdiplusImage>;
