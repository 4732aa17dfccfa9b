#include "media/overlay/region_overlay.h"

#include <algorithm>

#include "vkcamera/values.h"

namespace {

struct ToolShape {
    int limit;
    RectDrawMode mode;  // DRAW_NOTHING keeps the mode as it was
    bool covers;
};

ToolShape ShapeOf(RectEditKind kind) {
    switch (kind) {
    case EDIT_ROI: return {1, DRAW_OUTLINES, false};
    case EDIT_REGION_COVER: return {4, DRAW_OUTLINES, true};
    case EDIT_DIGITAL_ZOOM: return {0, DRAW_NOTHING, false};
    case EDIT_MOTION_DETECTION: return {128, DRAW_OUTLINES, true};
    case EDIT_MD_OCCLUDE: return {1, DRAW_OUTLINES, false};
    case EDIT_REGION_INVASION: return {4, DRAW_QUADS, true};
    case EDIT_BORDER_DETECTION: return {4, DRAW_LINES, false};
    case EDIT_OVER_LINE_DETECTION: return {1, DRAW_LINES, false};
    case EDIT_3D_POSITION:
    case EDIT_REGION_FOCUS:
    case EDIT_REGION_EXPOSE: return {1, DRAW_PLAIN_OUTLINES, false};
    case EDIT_PTZ_REGION_COVER: return {1, DRAW_QUADS, true};
    case EDIT_AREA_COMPENSATION: return {1, DRAW_AC_GRID, false};
    case EDIT_WHITE_BALANCE: return {1, DRAW_WB_GRID, false};
    default: return {0, DRAW_NOTHING, false};
    }
}

EditRect Unused() { return {}; }

}  // namespace

// The new decoder and scene start empty: they get all that the page set, and draw it.
void CRegionOverlay::Attach(IOverlayTables* tables, ICoverScene* scene, int width, int height) {
    m_pTables = tables;
    m_pScene = scene;
    SetVideoSize(width, height);
    if (m_pScene) {
        if (m_bSceneCovers) m_pScene->SetCoversOn();
        m_pScene->SetCoverScale(m_nScaleX, m_nScaleY);
    }
    if (m_pTables) {
        m_pTables->EditTables([&](OverlayTables& target) { target.drawMode = m_nDrawMode; });
        RestoreGrids();
    }
    Redraw();
}

// The grids live in the decoder; the next one gets them from here.
void CRegionOverlay::Detach() {
    if (m_pTables) {
        m_pTables->EditTables([&](OverlayTables& tables) {
            m_keptGrids = {
                .acOn = tables.acOn, .wbOn = tables.wbOn, .ac = tables.acGrid, .wb = tables.wbGrid};
        });
    }
    m_pTables = nullptr;
    m_pScene = nullptr;
}

// Stored regions keep their place in the picture when its size changes.
void CRegionOverlay::SetVideoSize(int width, int height) {
    if (m_nVideoWidth > 0 && m_nVideoHeight > 0 && width > 0 && height > 0 &&
        (width != m_nVideoWidth || height != m_nVideoHeight)) {
        for (int index = 0; index < m_nLimit; ++index) {
            EditRect& rect = m_rects[index];
            for (Point* point : {&rect.p1, &rect.p2, &rect.p3, &rect.p4}) {
                point->x = RescaleCoordinate(point->x, width, m_nVideoWidth);
                point->y = RescaleCoordinate(point->y, height, m_nVideoHeight);
            }
        }
    }
    m_nVideoWidth = width;
    m_nVideoHeight = height;
    m_nArrowLength = static_cast<int>(int64_t{std::max(width, 0)} * 128 / 2048);
    if (m_pScene) m_pScene->SetVideoSize(width, height);
    if (m_pTables) m_pTables->EditTables([&](OverlayTables& tables) { tables.SetLineWidths(width); });
}

void CRegionOverlay::SetCoverScale(int scaleX, int scaleY) {
    if (scaleX <= 0 || scaleY <= 0) return;
    if (m_pScene) m_pScene->SetCoverScale(scaleX, scaleY);
    m_nScaleX = scaleX;
    m_nScaleY = scaleY;
}

void CRegionOverlay::SetRectEditType(RectEditKind kind) {
    if (!m_pTables) return;
    const ToolShape shape = ShapeOf(kind);
    m_bQuadLabels = kind != EDIT_PTZ_REGION_COVER;
    m_bCovers = shape.covers;
    m_nLimit = shape.limit;
    if (shape.mode != DRAW_NOTHING || kind == EDIT_NONE) {
        // No tool draws nothing; the zoom keeps what was drawn.
        if (kind == EDIT_NONE) m_nLimit = 0;
        if (shape.mode != DRAW_NOTHING) {
            m_nDrawMode = shape.mode;
            m_pTables->EditTables([&](OverlayTables& tables) { tables.drawMode = shape.mode; });
        }
    }
    // Once a cover tool was used, the scene draws covers for good.
    if (shape.covers) m_bSceneCovers = true;
    if (shape.covers && m_pScene) m_pScene->SetCoversOn();
    if (kind != EDIT_AREA_COMPENSATION && kind != EDIT_WHITE_BALANCE) DelRectArr(-1);
}

void CRegionOverlay::SetRectArrLen(int limit) { m_nLimit = std::clamp(limit, 0, kRegionTableSize); }

int CRegionOverlay::GetSelectedRect() const {
    for (int index = 0; index < m_nLimit; ++index) {
        if (m_rects[index].selected) return index;
    }
    return -1;
}

// A cover goes with its region whatever the tool is now: a cover left by the tool before would
// hide a part of the picture that no table holds any more.
void CRegionOverlay::ClearEntry(int index) {
    m_rects[index] = Unused();
    if (m_pTables) m_pTables->EditTables([&](OverlayTables& tables) { tables.ClearItem(index); });
    if (m_pScene) m_pScene->ClearCover(index);
}

void CRegionOverlay::DelRectArr(int index) {
    m_nMaxIndex = -1;
    if (!m_pTables) return;
    if (index < 0) {
        m_nUsed = 0;
        for (int entry = 0; entry < kRegionTableSize; ++entry) ClearEntry(entry);
    } else if (index < m_nLimit && m_nUsed > 0) {
        // Only an entry in use counts: the page may name one that is free.
        if (m_rects[index].used) --m_nUsed;
        ClearEntry(index);
        // The nearest region before it, going round, is the selected one now.
        for (int step = 1; step <= m_nLimit; ++step) {
            EditRect& before = m_rects[(index - step + m_nLimit) % m_nLimit];
            if (before.used) {
                before.selected = true;
                break;
            }
        }
    }
    Redraw();
}

EditRect CRegionOverlay::GetRectArr(int index) const {
    return index >= 0 && index < m_nLimit ? m_rects[index] : Unused();
}

int CRegionOverlay::EditRectArr(int index, const EditRect& rect) {
    if (index == -1) {
        if (m_nUsed >= m_nLimit) return -1;
        const auto free = std::find_if(m_rects.begin(), m_rects.begin() + m_nLimit,
                                       [](const EditRect& entry) { return !entry.used; });
        if (free == m_rects.begin() + m_nLimit) return -1;
        index = static_cast<int>(free - m_rects.begin());
    } else if (index < 0 || index >= m_nLimit) {
        return -1;
    }
    EditRect& entry = m_rects[index];
    if (rect.p1 == rect.p4) {
        if (entry.used) --m_nUsed;
        entry.used = false;
        return -1;
    }
    if (!entry.used) ++m_nUsed;
    entry.used = true;
    entry.TakePoints(rect);
    if (rect.selected) {
        SelectRect(index);
    } else {
        entry.selected = false;
        Redraw();
    }
    return index;
}

void CRegionOverlay::SelectRect(int index) {
    if (index < 0 || index >= m_nLimit || !m_rects[index].used) return;
    for (int entry = 0; entry < m_nLimit; ++entry) m_rects[entry].selected = entry == index;
    Redraw();
}
