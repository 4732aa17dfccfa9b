// The tools' path on the Video Mixing Renderer 9: the decoder burns the outlines, lines, grids and
// labels into each picture, and our presenter blends the covers over it.
#pragma once

#include "media/filters/h264_decoder.h"
#include "media/overlay/render_path.h"
#include "media/render/allocator9.h"

class CRenderPath9 final : public IRenderPath {
public:
    // Holds both, so that a rebuilt graph never leaves the models with a filter that has gone.
    CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, int videoWidth,
                 int videoHeight);

    bool IsActive() const override { return true; }

    void SetRectEditType(RectEditKind kind) override { m_regions.SetRectEditType(kind); }
    int EditRectArr(int index, const EditRect& rect) override { return m_regions.EditRectArr(index, rect); }
    EditRect GetRectArr(int index) const override { return m_regions.GetRectArr(index); }
    void SelectRect(int index) override { m_regions.SelectRect(index); }
    void DelRectArr(int index) override { m_regions.DelRectArr(index); }
    int GetSelectedRect() const override { return m_regions.GetSelectedRect(); }
    bool IsRectArrFull() const override { return m_regions.IsRectArrFull(); }
    int GetRectArrLen() const override { return m_regions.GetRectArrLen(); }
    void SetRectArrLen(int limit) override;
    void SetCoverScale(int scaleX, int scaleY) override { m_regions.SetCoverScale(scaleX, scaleY); }

    void SetGridOn(GridKind grid, bool on) override { m_regions.SetGridOn(grid, on); }
    void SetGridReso(GridKind grid, int columns, int rows) override {
        m_regions.SetGridReso(grid, columns, rows);
    }
    void SetGridRect(GridKind grid, const Box& cells) override { m_regions.SetGridRect(grid, cells); }
    Box GetGridRect(GridKind grid) const override { return m_regions.GetGridRect(grid); }
    EditRect GetGridRegion(GridKind grid) const override { return m_regions.GetGridRegion(grid); }

    // The on-screen display and the zoom of this path are not drawn yet.
    void ShowWeek(bool) override {}
    void ShowTime(bool, Point, int) override {}
    void MoveTimeOSD(Point) override {}
    Box GetOSDTimePos() const override { return {}; }
    void SetOSDTitleStr(int, std::wstring_view) override {}
    void ShowOSDTitle(int, bool, Point, int) override {}
    void MoveOSDTitle(int, Point) override {}
    Box GetOSDTitlePos(int) const override { return {}; }
    void SetOSDSpacing(int characterSpacing, int extraWidth) override;
    int SetOSDStatus(bool editable) override;
    void SetClockText(std::wstring_view, std::wstring_view) override {}
    void SetZoomFactor(double) override {}
    void Zoom(double, double) override {}
    void Drag(int, int) override {}

private:
    ComPtr<CFilterH264Decoder> m_pDecoder;
    ComPtr<CAllocator> m_pPresenter;
    CRegionOverlay m_regions;
};
