#include "media/render/render_path9.h"

CRenderPath9::CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter,
                           HWND controlWindow, int videoWidth, int videoHeight)
    : m_pDecoder(std::move(decoder)), m_pPresenter(std::move(presenter)), m_hControlWnd(controlWindow) {
    Attach(m_pDecoder.Get(), m_pPresenter ? &m_pPresenter->Covers() : nullptr, videoWidth, videoHeight);
}

// 1 when there is no decoder to draw into.
int CRenderPath9::SetOSDStatus(bool) { return Redraw() && m_pDecoder ? 0 : 1; }

void CRenderPath9::SetGridOn(GridKind grid, bool on) {
    m_regions.SetGridOn(grid, on);
    if (grid == GRID_WB && m_pDecoder) m_pDecoder->SetNotifyWindow(m_hControlWnd);
}
