// The tools' path on the Video Mixing Renderer 9: the decoder burns the outlines, lines, grids,
// labels and the on-screen display into each picture, and our presenter blends the covers over it.
#pragma once

#include "media/filters/h264_decoder.h"
#include "media/overlay/model_render_path.h"
#include "media/render/allocator9.h"

// The preview graph keeps one for its whole life, so that what the page drew and placed outlives
// each build of the graph.
class CRenderPath9 final : public CModelRenderPath {
public:
    // The control window hears of the grids' snapping once the white-balance tool has been switched.
    explicit CRenderPath9(HWND controlWindow) : m_hControlWnd(controlWindow) {}

    // Wires the models to a build's decoder and presenter, which it holds until the detach, so that
    // the models never reach a filter that has gone.
    void Attach(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, int videoWidth,
                int videoHeight);
    void Detach() override;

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
    bool m_bTellsGridSnaps = false;
};
