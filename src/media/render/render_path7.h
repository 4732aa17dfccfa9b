// The tools' path on the Video Mixing Renderer 7: the shared region and OSD models fill the tables
// of our presenter, which draws them over each picture itself. This renderer has no covers and no
// grids; its digital zoom keeps one rectangle.
#pragma once

#include "media/overlay/osd_overlay.h"
#include "media/overlay/render_path.h"
#include "media/render/allocator7.h"

class CRenderPath7 final : public IRenderPath {
public:
    // Holds the presenter, so that a rebuilt graph never leaves the models with one that has gone.
    CRenderPath7(ComPtr<CAllocator7> presenter, int videoWidth, int videoHeight);

    bool IsActive() const override { return true; }
    void Detach() override;

    void SetRectEditType(RectEditKind kind) override;
    int EditRectArr(int index, const EditRect& rect) override { return m_regions.EditRectArr(index, rect); }
    EditRect GetRectArr(int index) const override { return m_regions.GetRectArr(index); }
    void SelectRect(int index) override { m_regions.SelectRect(index); }
    void DelRectArr(int index) override { m_regions.DelRectArr(index); }
    int GetSelectedRect() const override { return m_regions.GetSelectedRect(); }
    bool IsRectArrFull() const override { return m_regions.IsRectArrFull(); }
    int GetRectArrLen() const override { return m_regions.GetRectArrLen(); }
    void SetRectArrLen(int limit) override;
    void SetCoverScale(int, int) override {}

    void SetGridOn(GridKind, bool) override {}
    void SetGridReso(GridKind, int, int) override {}
    void SetGridRect(GridKind, const Box&) override {}
    Box GetGridRect(GridKind) const override { return {}; }
    EditRect GetGridRegion(GridKind) const override { return {}; }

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
    void SetZoomArea(const Box& source) override { m_pPresenter->SetZoomArea(source); }

private:
    ComPtr<CAllocator7> m_pPresenter;
    CRegionOverlay m_regions;
    COSDOverlay m_osd;
};
