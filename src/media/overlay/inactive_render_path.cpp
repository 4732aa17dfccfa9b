#include "media/overlay/render_path.h"

namespace {

// Answers while no renderer shows the picture: it stores nothing, its table is full and its limit
// is 1.
class CInactiveRenderPath final : public IRenderPath {
public:
    bool IsActive() const override { return false; }
    void Detach() override {}

    void SetRectEditType(RectEditKind) override {}
    int EditRectArr(int, const EditRect&) override { return -1; }
    EditRect GetRectArr(int) const override { return {}; }
    void SelectRect(int) override {}
    void DelRectArr(int) override {}
    // What a failed call of the table's owner answers.
    int GetSelectedRect() const override { return 1; }
    bool IsRectArrFull() const override { return true; }
    int GetRectArrLen() const override { return 1; }
    void SetRectArrLen(int) override {}
    void SetCoverScale(int, int) override {}

    void ShowWeek(bool) override {}
    void ShowTime(bool, Point, int) override {}
    void MoveTimeOSD(Point) override {}
    Box GetOSDTimePos() const override { return {}; }
    void SetOSDTitleStr(int, std::wstring_view) override {}
    void ShowOSDTitle(int, bool, Point, int) override {}
    void MoveOSDTitle(int, Point) override {}
    Box GetOSDTitlePos(int) const override { return {}; }
    void SetOSDSpacing(int, int) override {}
    int SetOSDStatus(bool) override { return 0; }
    void SetClockText(std::wstring_view, std::wstring_view) override {}

    void SetZoomArea(const Box&) override {}
};

}  // namespace

IRenderPath& InactiveRenderPath() {
    static CInactiveRenderPath path;
    return path;
}
