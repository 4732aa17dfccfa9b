#include "media/render/render_path7.h"

CRenderPath7::CRenderPath7(ComPtr<CAllocator7> presenter, int videoWidth, int videoHeight)
    : m_pPresenter(std::move(presenter)) {
    CSurfaceOverlay& overlay = m_pPresenter->Overlay();
    m_regions.SetTargets(&overlay, &overlay);
    m_regions.SetVideoSize(videoWidth, videoHeight);
    m_osd.SetTarget(&overlay, videoWidth, videoHeight);
}

// The presenter itself stays held until the last holder lets go.
void CRenderPath7::Detach() {
    m_osd.SetTarget(nullptr, 0, 0);
    m_regions.SetTargets(nullptr, nullptr);
}

// Here the zoom keeps the rectangle drawn with it, and the grids' tools have no table.
void CRenderPath7::SetRectEditType(RectEditKind kind) {
    switch (kind) {
    case EDIT_DIGITAL_ZOOM:
        m_regions.SetRectEditType(kind);
        m_regions.SetRectArrLen(1);
        break;
    case EDIT_AREA_COMPENSATION:
    case EDIT_WHITE_BALANCE: m_regions.SetRectEditType(EDIT_NONE); break;
    default: m_regions.SetRectEditType(kind); break;
    }
}

// A limit of one also means that the page has no use for labels.
void CRenderPath7::SetRectArrLen(int limit) {
    m_regions.SetRectArrLen(limit);
    if (limit == 1) m_regions.SetLabelsOn(false);
}

// An empty title still shows its frame.
void CRenderPath7::SetOSDTitleStr(int index, std::wstring_view text) {
    m_osd.SetTitleText(index, text.empty() ? std::wstring_view(L" ") : text);
}

void CRenderPath7::SetOSDSpacing(int characterSpacing, int extraWidth) {
    m_regions.SetLabelSpacing(characterSpacing, extraWidth);
    m_osd.SetSpacing(characterSpacing, extraWidth);
}

// The page has always been told 1 on this renderer.
int CRenderPath7::SetOSDStatus(bool editable) {
    m_pPresenter->Overlay().SetEditable(editable);
    m_regions.Redraw();
    m_osd.RedrawTime();
    m_osd.RedrawTitles();
    return 1;
}
