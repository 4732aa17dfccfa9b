// What both renderer paths share: the region model and the OSD model, which fill the tables that
// each path's own target draws. A path adds its targets, covers, grids and zoom.
#pragma once

#include "media/overlay/osd_overlay.h"
#include "media/overlay/region_overlay.h"
#include "media/overlay/render_path.h"

class CModelRenderPath : public IRenderPath {
public:
    bool IsActive() const override { return true; }

    void SetRectEditType(RectEditKind kind) override { m_regions.SetRectEditType(kind); }
    int EditRectArr(int index, const EditRect& rect) override { return m_regions.EditRectArr(index, rect); }
    EditRect GetRectArr(int index) const override { return m_regions.GetRectArr(index); }
    void SelectRect(int index) override { m_regions.SelectRect(index); }
    void DelRectArr(int index) override { m_regions.DelRectArr(index); }
    int GetSelectedRect() const override { return m_regions.GetSelectedRect(); }
    bool IsRectArrFull() const override { return m_regions.IsRectArrFull(); }
    int GetRectArrLen() const override { return m_regions.GetRectArrLen(); }
    // A limit of one also means that the page has no use for labels.
    void SetRectArrLen(int limit) override {
        m_regions.SetRectArrLen(limit);
        if (limit == 1) m_regions.SetLabelsOn(false);
    }

    void ShowWeek(bool show) override { m_osd.ShowWeek(show); }
    void ShowTime(bool show, Point position, int fontSize) override {
        m_osd.ShowTime(show, position, fontSize);
    }
    void MoveTimeOSD(Point position) override { m_osd.MoveTime(position); }
    Box GetOSDTimePos() const override { return m_osd.GetTimePos(); }
    // An empty title still shows its frame.
    void SetOSDTitleStr(int index, std::wstring_view text) override {
        m_osd.SetTitleText(index, text.empty() ? std::wstring_view(L" ") : text);
    }
    void ShowOSDTitle(int index, bool show, Point position, int fontSize) override {
        m_osd.ShowTitle(index, show, position, fontSize);
    }
    void MoveOSDTitle(int index, Point position) override { m_osd.MoveTitle(index, position); }
    Box GetOSDTitlePos(int index) const override { return m_osd.GetTitlePos(index).value_or(Box{}); }
    void SetOSDSpacing(int characterSpacing, int extraWidth) override {
        m_regions.SetLabelSpacing(characterSpacing, extraWidth);
        m_osd.SetSpacing(characterSpacing, extraWidth);
    }
    void SetClockText(std::wstring_view time, std::wstring_view weekDay) override {
        m_osd.SetClockText(time, weekDay);
    }

    // The clock's writer may still hold the path: the OSD lets go of the targets under its lock.
    void Detach() override {
        m_osd.SetTarget(nullptr, 0, 0);
        m_regions.Detach();
    }

protected:
    // Targets of a new graph draw all that the models keep, moved to the picture's new size.
    void Attach(IOverlayTables* tables, ICoverScene* covers, int videoWidth, int videoHeight) {
        m_regions.Attach(tables, covers, videoWidth, videoHeight);
        m_osd.SetTarget(tables, videoWidth, videoHeight);
    }
    // Both models draw again; false when the OSD had nothing to draw into.
    bool Redraw() {
        m_regions.Redraw();
        const bool time = m_osd.RedrawTime();
        const bool titles = m_osd.RedrawTitles();
        return time && titles;
    }

    CRegionOverlay m_regions;
    COSDOverlay m_osd;
};
