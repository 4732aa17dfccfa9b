#include "media/render/render_path9.h"

CRenderPath9::CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, int videoWidth,
                           int videoHeight)
    : m_pDecoder(std::move(decoder)), m_pPresenter(std::move(presenter)) {
    m_regions.SetTargets(m_pDecoder.Get(), m_pPresenter ? &m_pPresenter->Covers() : nullptr);
    m_regions.SetVideoSize(videoWidth, videoHeight);
}

// A limit of one also means that the page has no use for labels.
void CRenderPath9::SetRectArrLen(int limit) {
    m_regions.SetRectArrLen(limit);
    if (limit == 1) m_regions.SetLabelsOn(false);
}

void CRenderPath9::SetOSDSpacing(int characterSpacing, int extraWidth) {
    m_regions.SetLabelSpacing(characterSpacing, extraWidth);
}

int CRenderPath9::SetOSDStatus(bool) {
    m_regions.Redraw();
    return 0;
}
