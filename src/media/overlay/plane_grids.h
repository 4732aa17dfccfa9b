// The area-compensation and white-balance grids: cell boundaries in input pixels, the selected cells
// and the lines that frame them. Plain values; the decoder guards each grid with its lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "media/overlay/edit_rect.h"

inline constexpr int kMaxGridCells = 17;
inline constexpr int kGridLineCount = kMaxGridCells + 1;

// Boundary indexes, not cells: columns first .. last frame last - first cells. First > last
// selects nothing, as after construction and after a clear.
struct GridSelection {
    int32_t columnFirst = -1;
    int32_t rowFirst = -1;
    int32_t columnLast = -2;
    int32_t rowLast = -2;

    friend bool operator==(const GridSelection&, const GridSelection&) = default;
};

// In input pixels.
struct PixelEdges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const PixelEdges&, const PixelEdges&) = default;
};

struct GridLine {
    Point from{0, 0};
    Point to{0, 0};
};

struct GridOverlay {
    // Column line k is vertical at boundary k and spans the selected rows; row line k is
    // horizontal at boundary k and spans the selected columns.
    std::array<GridLine, kGridLineCount> columnLines{};
    std::array<GridLine, kGridLineCount> rowLines{};
    GridSelection selection;
    int32_t columns = 0;  // 0 until the grid is built
    int32_t rows = 0;

    // Splits the input into columns x rows cells, the first width % columns of them one pixel wider.
    // The selection stays. False, and nothing changes, for counts outside 1 .. kMaxGridCells.
    bool SetReso(int newColumns, int newRows, int inputWidth, int inputHeight);
    // Stores the selection, boundaries beyond the grid cut to its last one. The edges of the
    // selected cells when it selects any; then the lines are stretched over them.
    std::optional<PixelEdges> SetRect(GridSelection cells);
    // Grows the rectangle outwards to the nearest boundaries, selects the cells it covers and
    // stretches the lines over them. Empty, and nothing changes, without a grid or for an empty
    // rectangle; empty with the selection stored when the rectangle lies beyond the last boundary.
    std::optional<PixelEdges> Snap(PixelEdges edges);
    void ClearSelection() { selection = {}; }

private:
    std::optional<PixelEdges> Stretch();
};

// What the page was last told of one grid. The first change after start-up is not worth a message:
// it is the tool's own initial snap.
class GridChangeReport {
public:
    // True when the edges are to be posted.
    bool Update(const PixelEdges& edges);

private:
    bool m_bFirstChange = true;
    PixelEdges m_last;
};
