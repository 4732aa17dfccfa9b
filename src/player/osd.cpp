// The on-screen display from script: six titles and the camera's clock, placed in script units of
// 1/10,000 of the picture. The player keeps its own copy, which the mouse drags; the renderer path
// measures, keeps inside the picture and draws.
#include <algorithm>
#include <string_view>

#include "media/graphs/preview_graph.h"
#include "player/page_values.h"
#include "player/tools/geometry.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr long kAccepted = 0;
constexpr long kRefused = 1;

bool IsTitleIndex(long index) { return index >= 0 && index < kOSDTitleCount; }

int32_t Narrow(long value) { return static_cast<int32_t>(value); }

// A title too long for the player's copy is refused whole, as every text of the page is, and the
// copy stays as it was.
bool StoreTitle(PlayerOSDSlot& slot, const wchar_t* text) { return CopyText(slot.text, text ? text : L""); }

// The picture runs on a graph that the live stream feeds.
bool IsReady(const CPreviewGraph* graph, const CVKCamSock* live) {
    return graph && live && graph->IsVideoRunning();
}

// Whether the mouse may drag the display.
bool AnyShown(const PlayerOSDSlot (&titles)[kOSDTitleCount], const PlayerOSDTime& time) {
    return time.show != 0 || std::any_of(std::begin(titles), std::end(titles),
                                         [](const PlayerOSDSlot& title) { return title.show != 0; });
}

}  // namespace

// ---- Titles ----

long CVKCameraBase::ShowOSD(long index, long show, long x, long y, long extra, long fontSize,
                            const wchar_t* text) {
    if (!IsReady(m_pPreviewGraph.get(), m_pLiveVideoSock.get()) || !IsTitleIndex(index)) return kAccepted;
    PlayerOSDSlot& slot = m_osdTitles[index];
    if (!StoreTitle(slot, text)) return kAccepted;
    const Point at = PointToPixels({Narrow(x), Narrow(y)}, {m_videoFormat.width, m_videoFormat.height});
    slot.show = Narrow(show);
    slot.x = at.x;
    slot.y = at.y;
    m_nOSDArg5 = Narrow(extra);
    m_nOSDFontSize = Narrow(fontSize);
    m_bOSDEditable = AnyShown(m_osdTitles, m_osdTime);
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    path.SetOSDTitleStr(Narrow(index), slot.text);
    path.ShowOSDTitle(Narrow(index), show == 1, at, m_nOSDFontSize);
    return kAccepted;
}

long CVKCameraBase::UpdateOSD(long index, const wchar_t* text) {
    if (!IsReady(m_pPreviewGraph.get(), m_pLiveVideoSock.get()) || !IsTitleIndex(index)) return kAccepted;
    PlayerOSDSlot& slot = m_osdTitles[index];
    if (!StoreTitle(slot, text)) return kAccepted;
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    path.SetOSDTitleStr(Narrow(index), slot.text);
    path.ShowOSDTitle(Narrow(index), slot.show == 1, {slot.x, slot.y}, m_nOSDFontSize);
    return kAccepted;
}

// Neither the video nor the title's show flag is asked for: the text shows with the next drawing.
long CVKCameraBase::put_OSDTitleStr(long index, const wchar_t* text) {
    if (!text || std::wstring_view(text) == L"NULL" || !m_pPreviewGraph || !IsTitleIndex(index))
        return kRefused;
    if (!StoreTitle(m_osdTitles[index], text)) return kRefused;
    m_pPreviewGraph->RenderPath().SetOSDTitleStr(Narrow(index), text);
    return kAccepted;
}

long CVKCameraBase::get_OSDArrLen(long* length) { return ReturnValue(length, kOSDTitleCount); }

// Where the renderer keeps the title, after its own clamping and the mouse's dragging.
long CVKCameraBase::getOSDTitlePos(long index, long* x, long* y) {
    if (!m_pPreviewGraph || !IsTitleIndex(index) || !m_pPreviewGraph->IsVideoRunning() || !x || !y)
        return kRefused;
    const Box box = m_pPreviewGraph->RenderPath().GetOSDTitlePos(Narrow(index));
    const Point page = PointToPage({box.x, box.y}, {m_videoFormat.width, m_videoFormat.height});
    *x = page.x;
    *y = page.y;
    return kAccepted;
}

// ---- The clock ----

long CVKCameraBase::ShowTime(long show, long x, long y, long style, long fontSize) {
    if (!IsReady(m_pPreviewGraph.get(), m_pLiveVideoSock.get())) return kAccepted;
    const Point at = PointToPixels({Narrow(x), Narrow(y)}, {m_videoFormat.width, m_videoFormat.height});
    m_osdTime.show = Narrow(show);
    m_osdTime.x = at.x;
    m_osdTime.y = at.y;
    m_osdTime.style = Narrow(style);
    m_osdTime.fontSize = Narrow(fontSize);
    m_bOSDEditable = AnyShown(m_osdTitles, m_osdTime);
    IRenderPath& path = m_pPreviewGraph->RenderPath();
    path.ShowTime(show == 1, at, m_osdTime.fontSize);
    return path.IsActive() ? kAccepted : kRefused;
}

// The camera's time over RTSP, which the live video pump shows instead of the stream's.
long CVKCameraBase::UpdateOSDTime(long time) {
    if (IsReady(m_pPreviewGraph.get(), m_pLiveVideoSock.get())) m_pLiveVideoSock->m_llOsdTime = int64_t{time};
    return kAccepted;
}

long CVKCameraBase::put_bShowWeek(long show) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning()) return kRefused;
    m_pPreviewGraph->RenderPath().ShowWeek(show > 0);
    return kAccepted;
}

// The renderer's week-day switch is not read: the answer says whether one renderer draws.
long CVKCameraBase::get_bShowWeek(long* show) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning()) return kRefused;
    return ReturnValue(show, m_pPreviewGraph->RenderPath().IsActive() ? 0 : 1);
}

long CVKCameraBase::getOSDTimePos(long* x, long* y) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning() || !x || !y) return kRefused;
    const Box box = m_pPreviewGraph->RenderPath().GetOSDTimePos();
    const Point page = PointToPage({box.x, box.y}, {m_videoFormat.width, m_videoFormat.height});
    *x = page.x;
    *y = page.y;
    return kAccepted;
}

// ---- Both ----

long CVKCameraBase::setOSDSpacing(long characterSpacing, long extraWidth) {
    if (m_pPreviewGraph)
        m_pPreviewGraph->RenderPath().SetOSDSpacing(Narrow(characterSpacing), Narrow(extraWidth));
    return kAccepted;
}

// 0 forbids mouse editing and 1 allows it; either draws the overlays again.
long CVKCameraBase::setOSDStatus(long status) {
    if (status != 0 && status != 1) return kRefused;
    m_bEditEnabled = Narrow(status);
    return m_pPreviewGraph ? m_pPreviewGraph->RenderPath().SetOSDStatus(status == 1) : kAccepted;
}
