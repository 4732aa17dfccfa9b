/*
 * Connects the lasting models to the decoder and presenter of one graph build and cuts them off
 * again. The wish for grid snaps outlives a detach, so each later decoder is given the control
 * window too.
 */
#include "media/render/render_path9.h"

void CRenderPath9::Attach(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, int videoWidth,
                          int videoHeight) {
    Detach();
    m_pDecoder = std::move(decoder);
    m_pPresenter = std::move(presenter);
    if (m_pDecoder && m_bTellsGridSnaps) m_pDecoder->SetNotifyWindow(m_hControlWnd);
    CModelRenderPath::Attach(m_pDecoder.Get(), m_pPresenter ? &m_pPresenter->Covers() : nullptr, videoWidth,
                             videoHeight);
}

void CRenderPath9::Detach() {
    // The models let go first, while the objects they point to are still held.
    CModelRenderPath::Detach();
    m_pDecoder.Reset();
    m_pPresenter.Reset();
}

// 1 when there is no decoder to draw into.
int CRenderPath9::SetOSDStatus(bool) { return Redraw() && m_pDecoder ? 0 : 1; }

void CRenderPath9::SetGridOn(GridKind grid, bool on) {
    m_regions.SetGridOn(grid, on);
    if (grid != GRID_WB) return;
    m_bTellsGridSnaps = true;
    if (m_pDecoder) m_pDecoder->SetNotifyWindow(m_hControlWnd);
}
