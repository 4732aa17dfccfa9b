#include "media/render/render_path7.h"

CRenderPath7::CRenderPath7(ComPtr<CAllocator7> presenter, int videoWidth, int videoHeight)
    : m_pPresenter(std::move(presenter)) {
    CSurfaceOverlay& overlay = m_pPresenter->Overlay();
    Attach(&overlay, &overlay, videoWidth, videoHeight);
    // On this renderer a title that is shown before it has a text reads "NULL".
    m_osd.SetDrawsUntitled(true);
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

// The page has always been told 1 on this renderer.
int CRenderPath7::SetOSDStatus(bool editable) {
    m_pPresenter->Overlay().SetEditable(editable);
    Redraw();
    return 1;
}
