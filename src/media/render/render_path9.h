// The tools' path on the Video Mixing Renderer 9: the decoder burns the outlines, lines, grids,
// labels and the on-screen display into each picture, and our presenter blends the covers over it.
#pragma once

#include "media/filters/h264_decoder.h"
#include "media/overlay/model_render_path.h"
#include "media/render/allocator9.h"

class CRenderPath9 final : public CModelRenderPath {
public:
    // Holds both, so that a rebuilt graph never leaves the models with a filter that has gone.
    // The control window hears of the grids' snapping once the white-balance tool has been switched.
    CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, HWND controlWindow,
                 int videoWidth, int videoHeight);

    void SetCoverScale(int scaleX, int scaleY) override { m_regions.SetCoverScale(scaleX, scaleY); }

    void SetGridOn(GridKind grid, bool on) override;
    void SetGridReso(GridKind grid, int columns, int rows) override {
        m_regions.SetGridReso(grid, columns, rows);
    }
    void SetGridRect(GridKind grid, const Box& cells) override { m_regions.SetGridRect(grid, cells); }
    Box GetGridRect(GridKind grid) const override { return m_regions.GetGridRect(grid); }
    EditRect GetGridRegion(GridKind grid) const override { return m_regions.GetGridRegion(grid); }

    int SetOSDStatus(bool editable) override;
    void SetZoomArea(const Box& source) override {
        if (m_pPresenter) m_pPresenter->SetZoomArea(source);
    }

private:
    ComPtr<CFilterH264Decoder> m_pDecoder;
    ComPtr<CAllocator> m_pPresenter;
    const HWND m_hControlWnd;
};
