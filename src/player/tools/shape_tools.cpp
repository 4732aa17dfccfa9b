// The tools that draw shapes rather than rectangles: intrusion areas, crossing lines and the
// over-line, with their script members and the page's hooks into the second mouse behaviour.
#include "media/graphs/preview_graph.h"
#include "player/tools/shape_geometry.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr long kAccepted = 0;
constexpr long kRefused = 1;

// The words compare whole and exactly; any other leaves the direction as it was.
void ReadDirection(const wchar_t* text, int32_t& direction, bool overLine) {
    if (!text) return;
    const std::wstring_view word = text;
    if (word == (overLine ? L"right" : L"AtoB")) direction = DETECT_A_TO_B;
    if (word == (overLine ? L"left" : L"BtoA")) direction = DETECT_B_TO_A;
    if (!overLine && word == L"both") direction = DETECT_BOTH;
}

EditRect LineFromPage(long x1, long y1, long x2, long y2, Extent frame, int32_t direction) {
    const auto point = [&](long x, long y) {
        return PointToPixels({static_cast<int32_t>(x), static_cast<int32_t>(y)}, frame);
    };
    return LineRect(point(x1, y1), point(x2, y2), direction);
}

}  // namespace

void CVKCameraBase::TellRegionSelected(int index, bool post) {
    if (!m_hWnd) return;
    if (post) {
        PostMessageW(m_hWnd, WM_PLAYER_REGION_SELECT, static_cast<WPARAM>(index), 0);
    } else {
        SendMessageW(m_hWnd, WM_PLAYER_REGION_SELECT, static_cast<WPARAM>(index), 0);
    }
}

long CVKCameraBase::addRegionInvasion(long index, long x1, long y1, long x2, long y2, long x3, long y3,
                                      long x4, long y4) {
    if (!CanAddRegion(m_bRegionInvasionOn, true)) return kRefused;
    m_nCurRegion =
        ToolPath()->EditRectArr(static_cast<int>(index), QuadFromPage({x1, y1, x2, y2, x3, y3, x4, y4}));
    TellRegionSelected(m_nCurRegion, false);
    return kAccepted;
}

long CVKCameraBase::addBorderDetection(long index, long x1, long y1, long x2, long y2,
                                       const wchar_t* direction) {
    if (!CanAddRegion(m_bBorderDetectionOn, true)) return kRefused;
    ReadDirection(direction, m_nDetectDirection, false);
    const EditRect line =
        LineFromPage(x1, y1, x2, y2, {m_videoFormat.width, m_videoFormat.height}, m_nDetectDirection);
    m_nCurRegion = ToolPath()->EditRectArr(static_cast<int>(index), line);
    TellRegionSelected(m_nCurRegion, false);
    return kAccepted;
}

long CVKCameraBase::addOverLineDetection(long x1, long y1, long x2, long y2, const wchar_t* side) {
    if (!CanAddRegion(m_bOverLineDetectionOn, true)) return kRefused;
    ReadDirection(side, m_nDetectDirection, true);
    const EditRect line =
        LineFromPage(x1, y1, x2, y2, {m_videoFormat.width, m_videoFormat.height}, m_nDetectDirection);
    m_nCurRegion = ToolPath()->EditRectArr(-1, line);
    TellRegionSelected(m_nCurRegion, true);
    return kAccepted;
}

long CVKCameraBase::getRegionInvasionPos(long index, int* corners, unsigned count) {
    const bool running = m_pPreviewGraph && m_pPreviewGraph->IsVideoRunning();
    return ReadShape(m_bRegionInvasionOn, index, corners, count, kQuadCoordinates, running) ? kAccepted
                                                                                            : kRefused;
}

long CVKCameraBase::getBorderDetectionPos(long index, int* ends, unsigned count) {
    return ReadShape(m_bBorderDetectionOn, index, ends, count, kLineCoordinates, IsVideoPlaying()) ? kAccepted
                                                                                                   : kRefused;
}

long CVKCameraBase::getOverLineDetectionPos(long index, int* ends, unsigned count) {
    return ReadShape(m_bOverLineDetectionOn, index, ends, count, kLineCoordinates, IsVideoPlaying())
               ? kAccepted
               : kRefused;
}

// Works on whichever tool is on: the slot is stored again with the new direction.
long CVKCameraBase::ChangeDetectDirect(long index, const wchar_t* direction) {
    IRenderPath* path = ToolPath();
    if (!path) return kRefused;
    ReadDirection(direction, m_nDetectDirection, false);
    m_nCurRegion = path->GetSelectedRect();
    EditRect line = path->GetRectArr(static_cast<int>(index));
    if (line.used) {
        line.selected = true;
        line.extra = m_nDetectDirection;
        m_nCurRegion = path->EditRectArr(static_cast<int>(index), line);
    }
    return kAccepted;
}

long CVKCameraBase::setIllegalStatus(long status) {
    if (status == 0 || status == 1) m_bIllegalStatus = status;
    return kAccepted;
}

// In the second mouse behaviour the page starts the shape that a press on empty space began, and
// selects shapes itself.
long CVKCameraBase::setHighlightRect(long index, long mode) {
    IRenderPath* path = ToolPath();
    if (!m_bIllegalStatus || !path) return kRefused;
    if (mode == 0) m_bHighlight = 1;
    if (mode == 1) m_bHighlight = 0;
    if (mode != 0) return kAccepted;
    if (index != -1) {
        path->SelectRect(static_cast<int>(index));
        return kAccepted;
    }
    const auto saved = [&](int i) { return Point{m_aShapePoints[2 * i], m_aShapePoints[2 * i + 1]}; };
    EditRect shape{.selected = true, .p1 = saved(0), .p2 = saved(3), .p3 = saved(1), .p4 = saved(2)};
    if (m_bRegionInvasionOn) {
        shape.extra = -1;
    } else if (m_bBorderDetectionOn || m_bOverLineDetectionOn) {
        // A line keeps its end in p4 and the direction in extra.
        shape = {.selected = true,
                 .p1 = saved(0),
                 .p2 = saved(2),
                 .p3 = saved(3),
                 .p4 = saved(1),
                 .extra = m_nDetectDirection};
    } else {
        return kAccepted;
    }
    m_bShapeInProgress = 1;
    m_nEditState = CURSOR_SHAPE_DRAW;
    m_nCurRegion = m_nDrawnRegion = path->EditRectArr(-1, shape);
    ++m_nShapePoints;
    return kAccepted;
}
