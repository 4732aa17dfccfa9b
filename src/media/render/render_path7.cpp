/*
 * Forwards the tools' calls to the presenter it holds. Region calls go straight to the presenter's
 * own methods, while work on the on-screen display is passed as a small function to EditOSD, which
 * hands it the renderer to change or to ask. Detach keeps the presenter alive and sets a flag that
 * the clock's writer reads.
 */
#include "media/render/render_path7.h"

CRenderPath7::CRenderPath7(ComPtr<CAllocator7> presenter) : m_pPresenter(std::move(presenter)) {}

EditRect CRenderPath7::GetRectArr(int index) const {
    EditRect rect;
    m_pPresenter->GetRectArr(index, rect);
    return rect;
}

void CRenderPath7::ShowWeek(bool show) {
    EditOSD([&](COSDRenderer7& osd) { return osd.ShowWeek(show); });
}

void CRenderPath7::ShowTime(bool show, Point position, int fontSize) {
    EditOSD([&](COSDRenderer7& osd) { return osd.ShowTime(show, position, fontSize); });
}

void CRenderPath7::MoveTimeOSD(Point position) {
    EditOSD([&](COSDRenderer7& osd) { osd.MoveTime(position); });
}

Box CRenderPath7::GetOSDTimePos() const {
    return EditOSD([](COSDRenderer7& osd) { return osd.GetTimePos(); });
}

// An empty title still shows its frame.
void CRenderPath7::SetOSDTitleStr(int index, std::wstring_view text) {
    if (text.empty()) text = L" ";
    EditOSD([&](COSDRenderer7& osd) { return osd.SetTitleText(index, text.data(), text.size()); });
}

void CRenderPath7::ShowOSDTitle(int index, bool show, Point position, int fontSize) {
    EditOSD([&](COSDRenderer7& osd) { return osd.ShowTitle(index, show, position, fontSize); });
}

void CRenderPath7::MoveOSDTitle(int index, Point position) {
    EditOSD([&](COSDRenderer7& osd) { osd.MoveTitle(index, position); });
}

Box CRenderPath7::GetOSDTitlePos(int index) const {
    // A missing position becomes a default Box, so the caller needs no check of its own.
    return EditOSD([&](COSDRenderer7& osd) { return osd.GetTitlePos(index).value_or(Box{}); });
}

void CRenderPath7::SetOSDSpacing(int characterSpacing, int extraWidth) {
    EditOSD([&](COSDRenderer7& osd) { osd.SetSpacing(characterSpacing, extraWidth); });
}

void CRenderPath7::SetClockText(std::wstring_view time, std::wstring_view weekDay) {
    // The clock text is dropped after Detach; the other calls do not look at the flag.
    if (m_bDetached) return;
    EditOSD([&](COSDRenderer7& osd) { osd.SetClockText(time, weekDay); });
}
