// The regions of the current tool on the VMR9 path, and the drawing orders made of them: outlines,
// crossing lines with arrows, four-point regions, grids and labels for the decoder, translucent
// covers for the presenter's scene. Coordinates are video pixels. All of it belongs to the window
// thread; the targets guard what their own threads read.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/overlay/edit_rect.h"
#include "media/overlay/plane_drawing.h"

// A label that the decoder renders in its font and blends at the position.
struct LabelRecord {
    Point at;
    int32_t width = 0;  // estimated from the characters
    std::wstring text;
};

inline constexpr int kLabelCapacity = 16;
inline constexpr size_t kLabelTextLength = 9;

// The decoder's side: it draws the tables on its streaming thread.
class IOverlayTables {
public:
    virtual ~IOverlayTables() = default;
    // Runs the edit while the streaming thread cannot draw.
    virtual void EditTables(const std::function<void(OverlayTables&)>& edit) = 0;
    virtual void SetLabels(std::span<const LabelRecord> labels, int height) = 0;
    // Renders the text into the OSD slot (OverlayTables::OSDSlot) in a font of that height, its top
    // left at the position; the slot keeps its shown flag. Another slot changes nothing, and a text
    // that cannot be rendered leaves the slot as it was.
    virtual void SetText(int slot, std::wstring_view text, int height, Point at) = 0;
    // The grid's snapping has put its rectangle at these edges.
    virtual void ReportGridSnap(GridKind grid, const PixelEdges& edges) = 0;
};

// The presenter's side: translucent quadrilaterals over the picture.
class ICoverScene {
public:
    virtual ~ICoverScene() = default;
    virtual void SetCoversOn() = 0;
    virtual void SetCover(int index, const std::array<Point, 4>& corners, bool selected) = 0;
    virtual void ClearCover(int index) = 0;
    virtual void SetVideoSize(int width, int height) = 0;
    // Video pixels for each window pixel, times 10,000.
    virtual void SetCoverScale(int scaleX, int scaleY) = 0;
};

class CRegionOverlay {
public:
    // Wires the model to a decoder and a scene at the picture's size, either of which may be null,
    // and then the operations that need it do nothing. Those of a new graph draw what the old ones
    // did: the regions move with a new size, and the tool, the grids and the covers go over.
    void Attach(IOverlayTables* tables, ICoverScene* scene, int width, int height);
    // From then on the model reaches neither; it keeps what it needs for the next.
    void Detach();

    void SetVideoSize(int width, int height);
    void SetCoverScale(int scaleX, int scaleY);
    void SetRectEditType(RectEditKind kind);
    void SetRectArrLen(int limit);
    int GetRectArrLen() const { return m_nLimit; }
    bool IsRectArrFull() const { return m_nUsed >= m_nLimit; }
    int GetSelectedRect() const;
    // A negative index deletes all.
    void DelRectArr(int index);
    // An unused entry for an index outside the limit.
    EditRect GetRectArr(int index) const;
    // The index stored into, or -1: the table is full, the index is outside it, or the points p1
    // and p4 are the same, which frees the entry.
    int EditRectArr(int index, const EditRect& rect);
    void SelectRect(int index);
    void Redraw();

    // The AC and WB rectangles, in cells of their grids.
    void SetGridOn(GridKind grid, bool on);
    void SetGridReso(GridKind grid, int columns, int rows);
    void SetGridRect(GridKind grid, const Box& cells);
    Box GetGridRect(GridKind grid) const;
    EditRect GetGridRegion(GridKind grid) const { return grid == GRID_AC ? m_acRect : m_wbRect; }
    void SetLabelSpacing(int characterSpacing, int extraWidth);
    // Once cleared, no label is drawn again.
    void SetLabelsOn(bool on) { m_bLabelsOn = on; }

private:
    void ClearEntry(int index);
    void DrawOutlines();
    void DrawLine(int index, const EditRect& line, std::vector<LabelRecord>& labels) const;
    void DrawQuad(int index, const EditRect& quad, std::vector<LabelRecord>& labels) const;
    void SnapGrid(GridKind grid);
    void AddLabel(std::vector<LabelRecord>& labels, std::wstring text, Point at) const;
    // The kept grids at the new size, their cells as the page chose them.
    void RestoreGrids();

    struct KeptGrids {
        bool acOn = false;
        bool wbOn = false;
        GridOverlay ac;
        GridOverlay wb;
    };

    IOverlayTables* m_pTables = nullptr;
    ICoverScene* m_pScene = nullptr;
    RectDrawMode m_nDrawMode = DRAW_NOTHING;
    int m_nLimit = 0;
    int m_nUsed = 0;
    std::array<EditRect, kRegionTableSize> m_rects{};
    EditRect m_acRect;
    EditRect m_wbRect;
    int m_nMaxIndex = -1;  // the highest outline drawn since the last delete
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int m_nScaleX = 10'000;
    int m_nScaleY = 10'000;
    int m_nArrowLength = 0;
    int m_nCharSpacing = 0;
    int m_nExtraWidth = 0;
    bool m_bQuadLabels = true;
    bool m_bLabelsOn = true;
    bool m_bCovers = false;
    bool m_bSceneCovers = false;  // a cover tool was used
    KeptGrids m_keptGrids;        // as the last decoder had them
};
