#include "media/overlay/plane_grids.h"

#include <algorithm>

namespace {

// Boundary k of an extent split into cells that differ by at most one pixel, the wider ones first.
// More cells than pixels leave the last cells empty, each boundary still on a pixel.
int32_t Boundary(int extent, int cells, int k) {
    const int size = extent / cells;
    const int wider = extent % cells;
    return k * size + std::min(k, wider);
}

// The fields are open to callers; a count beyond the lines is taken as the most there can be.
int32_t CellsOf(int32_t cells) { return std::clamp(cells, 0, kMaxGridCells); }

// Boundary indexes past the grid mean its last one.
int32_t WithinGrid(int32_t boundary, int32_t cells) { return std::min(boundary, CellsOf(cells)); }

// The boundary at or before the near edge and the one at or after the far edge. The far index may
// run one past the last boundary; it is cut to it.
void SnapAxis(const auto& edge, int cells, int32_t nearEdge, int32_t farEdge, int32_t& first, int32_t& last) {
    first = cells;
    last = 0;
    for (int k = 1; k <= cells; ++k) {
        if (nearEdge >= edge(k)) continue;
        if (first == cells) {
            first = k - 1;
            last = k;
        }
        if (edge(k) < farEdge && last < k + 1) last = k + 1;
    }
    last = WithinGrid(last, cells);
}

}  // namespace

bool GridOverlay::SetReso(int newColumns, int newRows, int inputWidth, int inputHeight) {
    if (newColumns < 1 || newColumns > kMaxGridCells || newRows < 1 || newRows > kMaxGridCells) return false;
    columns = newColumns;
    rows = newRows;
    const int width = std::max(inputWidth, 0);
    const int height = std::max(inputHeight, 0);
    columnLines = {};
    rowLines = {};
    for (int k = 0; k <= columns; ++k) {
        const int32_t x = Boundary(width, columns, k);
        columnLines[k] = {{x, 0}, {x, 0}};
    }
    for (int k = 0; k <= rows; ++k) {
        const int32_t y = Boundary(height, rows, k);
        rowLines[k] = {{0, y}, {0, y}};
    }
    return true;
}

std::optional<PixelEdges> GridOverlay::SetRect(GridSelection cells) {
    selection = {.columnFirst = WithinGrid(cells.columnFirst, columns),
                 .rowFirst = WithinGrid(cells.rowFirst, rows),
                 .columnLast = WithinGrid(cells.columnLast, columns),
                 .rowLast = WithinGrid(cells.rowLast, rows)};
    return Stretch();
}

std::optional<PixelEdges> GridOverlay::Snap(PixelEdges edges) {
    if (CellsOf(columns) == 0 || CellsOf(rows) == 0 || edges.left >= edges.right || edges.top >= edges.bottom)
        return {};
    const auto columnEdge = [this](int k) { return columnLines[k].from.x; };
    const auto rowEdge = [this](int k) { return rowLines[k].from.y; };
    SnapAxis(columnEdge, CellsOf(columns), edges.left, edges.right, selection.columnFirst,
             selection.columnLast);
    SnapAxis(rowEdge, CellsOf(rows), edges.top, edges.bottom, selection.rowFirst, selection.rowLast);
    return Stretch();
}

std::optional<PixelEdges> GridOverlay::Stretch() {
    // Callers may have written the selection themselves.
    const GridSelection s{.columnFirst = selection.columnFirst,
                          .rowFirst = selection.rowFirst,
                          .columnLast = WithinGrid(selection.columnLast, columns),
                          .rowLast = WithinGrid(selection.rowLast, rows)};
    if (s.columnFirst < 0 || s.rowFirst < 0 || s.columnFirst >= s.columnLast || s.rowFirst >= s.rowLast) {
        return {};
    }
    const PixelEdges edges{.left = columnLines[s.columnFirst].from.x,
                           .top = rowLines[s.rowFirst].from.y,
                           .right = columnLines[s.columnLast].from.x,
                           .bottom = rowLines[s.rowLast].from.y};
    for (int k = s.columnFirst; k <= s.columnLast; ++k) {
        columnLines[k].from.y = edges.top;
        columnLines[k].to.y = edges.bottom;
    }
    for (int k = s.rowFirst; k <= s.rowLast; ++k) {
        rowLines[k].from.x = edges.left;
        rowLines[k].to.x = edges.right;
    }
    return edges;
}

bool GridChangeReport::Update(const PixelEdges& edges) {
    if (edges == m_last) return false;
    m_last = edges;
    const bool first = m_bFirstChange;
    m_bFirstChange = false;
    return !first;
}
