// The region table of the VMR7 path's presenter and its drawing into the presenter's drawing
// surface: outlined rectangles with their handles, four-point regions and crossing lines with their
// arrows and labels, each entry as its own points and direction say. Points are stored in video
// pixels and drawn at the surface's scale. The owner guards it.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "media/overlay/edit_rect.h"
#include "media/overlay/surface_drawing.h"

// Draws a label's text with its top-left corner at the point, in surface pixels.
using SurfaceLabelSink = std::function<void(std::wstring_view text, Point at)>;

class CSurfaceRegions {
public:
    CSurfaceRegions() { Clear(); }

    // A known size that changes takes the stored points along. The labels and arrows grow with it.
    void SetVideoSize(int width, int height);
    int VideoWidth() const { return m_nVideoWidth; }
    int VideoHeight() const { return m_nVideoHeight; }

    // Sets the limit and the drawing of the tool, and clears the table.
    void SetRectEditType(RectEditKind kind);
    // Stores the points, and an extra of 0 or more, at an index in use, or for -1 in the first free
    // entry. Different ends mark it used; select makes it the only one selected. The entry's index,
    // or -1.
    int EditRectArr(int index, bool select, const EditRect& rect);
    // False, leaving the entry, for an index outside the limit.
    bool GetRectArr(int index, EditRect& rect) const;
    // 1 for an index outside the limit; an entry not in use stays as it is.
    int SelectRect(int index);
    // A negative index clears the whole table; deleting one selects the nearest used entry before it.
    void DelRectArr(int index);
    int GetSelectedRect() const;
    bool IsRectArrFull() const { return m_nUsed >= m_nLimit; }
    int GetRectArrLen() const { return m_nLimit; }
    // A limit of one also switches the region and line labels off for good, whatever tool comes
    // next; a limit below one is ignored.
    void SetRectArrLen(int limit);
    // 0 greys the shapes, 1 gives them their colour; other values change nothing.
    void SetRectStatus(int status);

    void Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format, const SurfaceLabelSink& label) const;

private:
    struct Drawing;

    void Clear();
    void ClearEntry(EditRect& entry);

    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int m_nLimit = 0;
    int m_nUsed = 0;
    bool m_bOutlines = true;
    bool m_bRegionLabels = false;  // the tool numbers its four-point regions
    bool m_bLabelsOn = true;       // region and line labels at all; the side labels stay
    RgbColour m_lineColour{0x5E, 0xED, 0xFC};
    std::array<EditRect, kRegionTableSize> m_rects{};
};
