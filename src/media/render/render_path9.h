// The tools' path on the Video Mixing Renderer 9: the decoder burns the outlines, lines, grids,
// labels and the on-screen display into each picture, and our presenter blends the covers over it.
#pragma once

#include "media/filters/h264_decoder.h"
#include "media/overlay/osd_overlay.h"
#include "media/overlay/render_path.h"
#include "media/render/allocator9.h"

class CRenderPath9 final : public IRenderPath {
public:
    // Holds both, so that a rebuilt graph never leaves the models with a filter that has gone.
    // The control window hears of the grids' snapping once the white-balance tool has been switched.
    CRenderPath9(ComPtr<CFilterH264Decoder> decoder, ComPtr<CAllocator> presenter, HWND controlWindow,
                 int videoWidth, int videoHeight);

    bool IsActive() const override { return true; }
    void Detach() override;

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

    void SetGridOn(GridKind grid, bool on) override;
    void SetGridReso(GridKind grid, int columns, int rows) override {
        m_regions.SetGridReso(grid, columns, rows);
    }
    void SetGridRect(GridKind grid, const Box& cells) override { m_regions.SetGridRect(grid, cells); }
    Box GetGridRect(GridKind grid) const override { return m_regions.GetGridRect(grid); }
    EditRect GetGridRegion(GridKind grid) const override { return m_regions.GetGridRegion(grid); }

    void ShowWeek(bool show) override { m_osd.ShowWeek(show); }
    void ShowTime(bool show, Point position, int fontSize) override {
        m_osd.ShowTime(show, position, fontSize);
    }
    void MoveTimeOSD(Point position) override { m_osd.MoveTime(position); }
    Box GetOSDTimePos() const override { return m_osd.GetTimePos(); }
    void SetOSDTitleStr(int index, std::wstring_view text) override;
    void ShowOSDTitle(int index, bool show, Point position, int fontSize) override {
        m_osd.ShowTitle(index, show, position, fontSize);
    }
    void MoveOSDTitle(int index, Point position) override { m_osd.MoveTitle(index, position); }
    Box GetOSDTitlePos(int index) const override { return m_osd.GetTitlePos(index).value_or(Box{}); }
    void SetOSDSpacing(int characterSpacing, int extraWidth) override;
    int SetOSDStatus(bool editable) override;
    void SetClockText(std::wstring_view time, std::wstring_view weekDay) override {
        m_osd.SetClockText(time, weekDay);
    }
    void SetZoomArea(const Box& source) override {
        if (m_pPresenter) m_pPresenter->SetZoomArea(source);
    }

private:
    ComPtr<CFilterH264Decoder> m_pDecoder;
    ComPtr<CAllocator> m_pPresenter;
    const HWND m_hControlWnd;
    CRegionOverlay m_regions;
    COSDOverlay m_osd;
};
