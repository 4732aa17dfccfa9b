// The tools' path on the Video Mixing Renderer 7: the shared region and OSD models fill the tables
// of our presenter, which draws them over each picture itself. This renderer has no covers and no
// grids; its digital zoom keeps one rectangle.
#pragma once

#include "media/overlay/model_render_path.h"
#include "media/render/allocator7.h"

class CRenderPath7 final : public CModelRenderPath {
public:
    // Holds the presenter, so that a rebuilt graph never leaves the models with one that has gone.
    CRenderPath7(ComPtr<CAllocator7> presenter, int videoWidth, int videoHeight);

    void SetRectEditType(RectEditKind kind) override;
    // This renderer draws no covers, and it has no grids.
    void SetCoverScale(int, int) override {}

    int SetOSDStatus(bool editable) override;
    void SetZoomArea(const Box& source) override { m_pPresenter->SetZoomArea(source); }

private:
    ComPtr<CAllocator7> m_pPresenter;
};
