#pragma once

#include <string_view>

#include "media/overlay/edit_rect.h"

// All that the player's tools need of the renderer that shows the picture, whichever it is.
// Positions are in video pixels. The window thread calls it while the streaming thread draws.
class IRenderPath {
public:
    virtual ~IRenderPath() = default;

    // False for the stand-in that answers while there is no renderer: it stores nothing, its table
    // is full and its limit is 1.
    virtual bool IsActive() const = 0;
    // The graph lets the path go: from then on its overlays reach none of the graph's filters,
    // whoever still holds the path (the live video pump may, for a moment).
    virtual void Detach() = 0;

    // The region table.
    virtual void SetRectEditType(RectEditKind kind) = 0;
    // Stores the points, the selection and an extra of 0 or more at the index, or in the first free
    // entry for -1. Returns the entry's index, or -1.
    virtual int EditRectArr(int index, const EditRect& rect) = 0;
    virtual EditRect GetRectArr(int index) const = 0;  // an unused entry for an index beyond the limit
    virtual void SelectRect(int index) = 0;
    virtual void DelRectArr(int index) = 0;   // a negative index deletes all
    virtual int GetSelectedRect() const = 0;  // -1 when none is
    virtual bool IsRectArrFull() const = 0;
    virtual int GetRectArrLen() const = 0;  // the limit, not the entries in use
    virtual void SetRectArrLen(int limit) = 0;
    // Video pixels for each window pixel, times 10,000.
    virtual void SetCoverScale(int scaleX, int scaleY) = 0;

    // The area-compensation and white-balance grids. A path without them keeps these: nothing is
    // stored, and the rectangle reads empty.
    virtual void SetGridOn(GridKind, bool) {}
    virtual void SetGridReso(GridKind, int, int) {}
    virtual void SetGridRect(GridKind, const Box&) {}
    virtual Box GetGridRect(GridKind) const { return {}; }         // in cells
    virtual EditRect GetGridRegion(GridKind) const { return {}; }  // the same rectangle in pixels

    // The on-screen display.
    virtual void ShowWeek(bool show) = 0;
    virtual void ShowTime(bool show, Point position, int fontSize) = 0;
    virtual void MoveTimeOSD(Point position) = 0;
    virtual Box GetOSDTimePos() const = 0;
    virtual void SetOSDTitleStr(int index, std::wstring_view text) = 0;
    virtual void ShowOSDTitle(int index, bool show, Point position, int fontSize) = 0;
    virtual void MoveOSDTitle(int index, Point position) = 0;
    virtual Box GetOSDTitlePos(int index) const = 0;
    virtual void SetOSDSpacing(int characterSpacing, int extraWidth) = 0;
    virtual int SetOSDStatus(bool editable) = 0;  // the result goes to the page
    // The one call that comes from another thread: the live video pump's.
    virtual void SetClockText(std::wstring_view time, std::wstring_view weekDay) = 0;

    // Digital zoom: the part of the picture, in video pixels, that fills the window. An empty box
    // shows all of it.
    virtual void SetZoomArea(const Box& source) = 0;
};

// The stand-in, which every player shares.
IRenderPath& InactiveRenderPath();
