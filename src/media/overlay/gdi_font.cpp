/*
 * Keeps one GDI font and remembers the DC it is selected into. Each change puts the DC's old font
 * back, edits the stored LOGFONTW and builds a new handle from it. A changed font has to be
 * selected again with SelectInto.
 */
#include "media/overlay/gdi_font.h"

#include <cwchar>
#include <utility>

namespace {

constexpr wchar_t kFaceName[] = L"SimSun";

void SetFace(LOGFONTW& font) { std::wcsncpy(font.lfFaceName, kFaceName, LF_FACESIZE - 1); }

}  // namespace

bool CGdiFont::CreateDefault() {
    Deselect();
    m_logFont = LOGFONTW{
        .lfHeight = -25,
        .lfWeight = FW_NORMAL,
        .lfCharSet = GB2312_CHARSET,
        .lfQuality = CLEARTYPE_QUALITY,
        .lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH,
    };
    return Recreate();
}

bool CGdiFont::SetHeight(int height) { return SetHeightWeight(height, m_logFont.lfWeight); }

bool CGdiFont::SetHeightWeight(int height, int weight) {
    Deselect();
    m_logFont.lfHeight = height;
    m_logFont.lfWeight = weight;
    return Recreate();
}

void CGdiFont::SelectInto(HDC dc) {
    if (!dc || !m_font) return;
    Deselect();
    m_hPrevious = SelectObject(dc, m_font.Get());
    // The DC is remembered only when the selection worked, so Deselect has nothing to undo after a
    // refusal.
    if (m_hPrevious) m_hDC = dc;
}

bool CGdiFont::Release() {
    Deselect();
    const HFONT font = m_font.Release();
    return font && DeleteObject(font);
}

bool CGdiFont::Recreate() {
    m_font.Reset();
    SetFace(m_logFont);
    m_font.Reset(CreateFontIndirectW(&m_logFont));
    return static_cast<bool>(m_font);
}

// A font may not be deleted while a DC holds it.
void CGdiFont::Deselect() {
    // Both members are cleared here, so a second call does nothing.
    if (const HDC dc = std::exchange(m_hDC, nullptr)) SelectObject(dc, std::exchange(m_hPrevious, nullptr));
}
