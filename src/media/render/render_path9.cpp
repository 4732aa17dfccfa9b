#include "media/render/render_path9.h"

CRenderPath9::CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter,
                           HWND controlWindow, int videoWidth, int videoHeight)
    : m_pDecoder(std::move(decoder)), m_pPresenter(std::move(presenter)), m_hControlWnd(controlWindow) {
    m_regions.SetTargets(m_pDecoder.Get(), m_pPresenter ? &m_pPresenter->Covers() : nullptr);
    m_regions.SetVideoSize(videoWidth, videoHeight);
    m_osd.SetTarget(m_pDecoder.Get(), videoWidth, videoHeight);
}

// The filters themselves stay held until the last holder lets go.
void CRenderPath9::Detach() {
    m_osd.SetTarget(nullptr, 0, 0);
    m_regions.SetTargets(nullptr, nullptr);
}

// A limit of one also means that the page has no use for labels.
void CRenderPath9::SetRectArrLen(int limit) {
    m_regions.SetRectArrLen(limit);
    if (limit == 1) m_regions.SetLabelsOn(false);
}

// An empty title still shows its frame.
void CRenderPath9::SetOSDTitleStr(int index, std::wstring_view text) {
    m_osd.SetTitleText(index, text.empty() ? std::wstring_view(L" ") : text);
}

void CRenderPath9::SetOSDSpacing(int characterSpacing, int extraWidth) {
    m_regions.SetLabelSpacing(characterSpacing, extraWidth);
    m_osd.SetSpacing(characterSpacing, extraWidth);
}

// 1 when there is no decoder to draw into.
int CRenderPath9::SetOSDStatus(bool) {
    m_regions.Redraw();
    const bool time = m_osd.RedrawTime();
    const bool titles = m_osd.RedrawTitles();
    return m_pDecoder && time && titles ? 0 : 1;
}

void CRenderPath9::SetGridOn(GridKind grid, bool on) {
    m_regions.SetGridOn(grid, on);
    if (grid == GRID_WB && m_pDecoder) m_pDecoder->SetNotifyWindow(m_hControlWnd);
}
