// The tools' path on the Video Mixing Renderer 7: our presenter keeps the region table and the OSD
// itself and draws them over each picture. This renderer has no covers and no grids.
#pragma once

#include <atomic>

#include "media/overlay/render_path.h"
#include "media/render/allocator7.h"

class CRenderPath7 final : public IRenderPath {
public:
    // Holds the presenter, so that a rebuilt graph never leaves the tools with one that has gone.
    explicit CRenderPath7(ComPtr<CAllocator7> presenter);

    bool IsActive() const override { return true; }
    void Detach() override { m_bDetached = true; }

    void SetRectEditType(RectEditKind kind) override { m_pPresenter->SetRectEditType(kind); }
    int EditRectArr(int index, const EditRect& rect) override {
        return m_pPresenter->EditRectArr(index, rect);
    }
    EditRect GetRectArr(int index) const override;
    void SelectRect(int index) override { m_pPresenter->SelectRect(index); }
    void DelRectArr(int index) override { m_pPresenter->DelRectArr(index); }
    int GetSelectedRect() const override { return m_pPresenter->GetSelectedRect(); }
    bool IsRectArrFull() const override { return m_pPresenter->IsRectArrFull(); }
    int GetRectArrLen() const override { return m_pPresenter->GetRectArrLen(); }
    void SetRectArrLen(int limit) override { m_pPresenter->SetRectArrLen(limit); }
    void SetCoverScale(int, int) override {}

    void ShowWeek(bool show) override;
    void ShowTime(bool show, Point position, int fontSize) override;
    void MoveTimeOSD(Point position) override;
    Box GetOSDTimePos() const override;
    void SetOSDTitleStr(int index, std::wstring_view text) override;
    void ShowOSDTitle(int index, bool show, Point position, int fontSize) override;
    void MoveOSDTitle(int index, Point position) override;
    Box GetOSDTitlePos(int index) const override;
    void SetOSDSpacing(int characterSpacing, int extraWidth) override;
    // The page has always been told 1 on this renderer.
    int SetOSDStatus(bool editable) override { return m_pPresenter->SetRectStatus(editable ? 1 : 0) | 1; }
    void SetClockText(std::wstring_view time, std::wstring_view weekDay) override;

    void SetZoomArea(const Box& source) override { m_pPresenter->SetZoomArea(source); }

private:
    template <class Edit>
    auto EditOSD(const Edit& edit) const {
        return m_pPresenter->EditOSD(edit);
    }

    const ComPtr<CAllocator7> m_pPresenter;
    // The live video pump may write the clock a moment after the graph let the path go.
    std::atomic<bool> m_bDetached = false;
};
