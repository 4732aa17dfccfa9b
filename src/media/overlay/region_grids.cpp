// The AC and WB grids: their switches and resolutions, the cells the page selects, and the
// snapping of the drawn rectangle to the grid lines.
#include "media/overlay/region_overlay.h"

namespace {

// The box that the grid's selected cells frame, as the table keeps it: inside the grid lines.
EditRect GridEntry(const PixelEdges& edges, int insetX, int32_t extra) {
    // Edges of 100, 50, 300, 200 with an inset of 1 give p1 (101, 51) and p4 (300, 200): only the
    // left and top sides move inwards.
    return {.used = true,
            .selected = true,
            .p1 = {edges.left + insetX, edges.top + 1},
            .p2 = {edges.left + insetX, edges.bottom},
            .p3 = {edges.right, edges.top + 1},
            .p4 = {edges.right, edges.bottom},
            .extra = extra};
}

}  // namespace

// The switch lives in the decoder's tables alone. A call without a decoder is lost, since
// RestoreGrids brings back only what Detach saved.
void CRegionOverlay::SetGridOn(GridKind grid, bool on) {
    if (!m_pTables) return;
    m_pTables->EditTables([&](OverlayTables& tables) { (grid == GRID_AC ? tables.acOn : tables.wbOn) = on; });
}

void CRegionOverlay::SetGridReso(GridKind grid, int columns, int rows) {
    if (!m_pTables) return;
    m_pTables->EditTables([&](OverlayTables& tables) {
        (grid == GRID_AC ? tables.acGrid : tables.wbGrid)
            .SetReso(columns, rows, m_nVideoWidth, m_nVideoHeight);
    });
}

void CRegionOverlay::SetGridRect(GridKind grid, const Box& cells) {
    if (!m_pTables) return;
    std::optional<PixelEdges> edges;
    // A position and size in cells become boundary indexes: x 2 and width 3 give boundaries 2 and
    // 5, which frame columns 2 to 4.
    const GridSelection selection{cells.x, cells.y, cells.x + cells.width, cells.y + cells.height};
    m_pTables->EditTables([&](OverlayTables& tables) {
        edges = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).SetRect(selection);
    });
    // SetRect has stored the selection even now, but one without cells has no edges, so the region
    // table and the kept rectangle stay as they are.
    if (!edges) return;
    m_rects[0] = GridEntry(*edges, 1, m_rects[0].extra);
    m_nUsed = 1;
    (grid == GRID_AC ? m_acRect : m_wbRect) = m_rects[0];
}

// Reverses the conversion of SetGridRect. With no decoder or a cleared selection all four values
// are -1, and passing that box to SetGridRect selects nothing again.
Box CRegionOverlay::GetGridRect(GridKind grid) const {
    GridSelection selection;
    if (m_pTables) {
        m_pTables->EditTables([&](OverlayTables& tables) {
            selection = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).selection;
        });
    }
    return {selection.columnFirst, selection.rowFirst, selection.columnLast - selection.columnFirst,
            selection.rowLast - selection.rowFirst};
}

// Runs on each Redraw in a grid mode, which has already checked m_pTables. Repeating it does not
// make the rectangle grow: a left edge stored as 102 goes back to boundary 100, as long as the
// cells are wider than the inset.
void CRegionOverlay::SnapGrid(GridKind grid) {
    EditRect& entry = m_rects[0];
    if (entry.p1.x < 0 || entry.p1.y < 0 || entry.p4.x < 0 || entry.p4.y < 0) return;
    std::optional<PixelEdges> edges;
    const PixelEdges from{entry.p1.x, entry.p1.y, entry.p4.x, entry.p4.y};
    m_pTables->EditTables(
        [&](OverlayTables& tables) { edges = (grid == GRID_AC ? tables.acGrid : tables.wbGrid).Snap(from); });
    if (!edges) return;
    // Reported after the edit has returned, so the streaming thread is not held up meanwhile. The
    // report carries the boundaries themselves, not the inset corners stored next.
    m_pTables->ReportGridSnap(grid, *edges);
    entry = GridEntry(*edges, 2, entry.extra);
    (grid == GRID_AC ? m_acRect : m_wbRect) = entry;
}

// The cells are what the page chose, so they, not the rescaled pixels, place the rectangles anew.
void CRegionOverlay::RestoreGrids() {
    // Attach calls this after SetVideoSize, because the grids are cut for the new size. Index 0 is
    // AC and 1 is WB.
    std::optional<PixelEdges> edges[2];
    m_pTables->EditTables([&](OverlayTables& tables) {
        tables.acOn = m_keptGrids.acOn;
        tables.wbOn = m_keptGrids.wbOn;
        for (const GridKind grid : {GRID_AC, GRID_WB}) {
            const GridOverlay& kept = grid == GRID_AC ? m_keptGrids.ac : m_keptGrids.wb;
            GridOverlay& target = grid == GRID_AC ? tables.acGrid : tables.wbGrid;
            // A grid that was never built has 0 columns, which SetReso refuses, so it is left
            // unbuilt. The resolution must come first because SetRect cuts the selection to the
            // grid's last boundary.
            if (!target.SetReso(kept.columns, kept.rows, m_nVideoWidth, m_nVideoHeight)) continue;
            edges[grid == GRID_AC ? 0 : 1] = target.SetRect(kept.selection);
        }
    });
    for (const GridKind grid : {GRID_AC, GRID_WB}) {
        const auto& placed = edges[grid == GRID_AC ? 0 : 1];
        if (!placed) continue;
        EditRect& region = grid == GRID_AC ? m_acRect : m_wbRect;
        region = GridEntry(*placed, 1, region.extra);
        // Entry 0 belongs to the grid whose mode is current, and it is replaced only while in use,
        // so a deleted rectangle does not come back.
        if (m_nDrawMode == (grid == GRID_AC ? DRAW_AC_GRID : DRAW_WB_GRID) && m_rects[0].used)
            m_rects[0] = GridEntry(*placed, 1, m_rects[0].extra);
    }
}
