// The digital zoom's arithmetic: the factor, the point of the window it zooms at, and the part of
// the picture that fills the window, which both presenters draw from.
#pragma once

#include <cstdint>

#include "media/overlay/edit_rect.h"
#include "player/tools/geometry.h"

inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 64.0;
// The graph's own layout follows the factor only this far; the presenters follow it all the way.
inline constexpr double kLayoutMaxZoom = 4.0;
// A wheel notch or a click multiplies or divides the factor by this.
inline constexpr double kZoomStep = 1.1;

enum ZoomDirection : int32_t { ZOOM_OUT = -1, ZOOM_KEEP = 0, ZOOM_IN = 1 };

// Into kMinZoom..kMaxZoom; what is not a number is kMinZoom.
double ClampZoom(double factor);
bool LayoutTakesZoom(double factor);
// One step; a direction other than ZOOM_IN and ZOOM_OUT keeps the factor. Not clamped.
double ZoomStep(double factor, int direction);
// The wheel's wParam read as a signed 32-bit value: its high word is the delta.
ZoomDirection WheelDirection(int32_t wParam);

// A point of the window as fractions of its size, in single precision, kept in 0..1. A window of no
// size zooms at its middle.
struct ZoomCentre {
    float x = 0.5F;
    float y = 0.5F;
};
ZoomCentre ZoomCentreOf(Point window, Extent client);

// A drag from one window point to the next in video pixels of the whole picture, against the mouse:
// the picture follows it.
Point ZoomDragDelta(Point from, Point to, Scale scale);

// What the window shows: the picture enlarged by the factor, from this top-left corner in video
// pixels. Fractions of a pixel are kept, so that a slow drag at a high factor still moves it.
struct ZoomView {
    double factor = kMinZoom;
    double left = 0.0;
    double top = 0.0;
};
// At the new factor, the picture's point under the window fraction stays there; the view stays in
// the picture.
ZoomView ZoomAround(const ZoomView& view, Extent frame, double factor, double fractionX, double fractionY);
// Moved by a delta of ZoomDragDelta, divided by the factor, and kept in the picture.
ZoomView PanZoomView(const ZoomView& view, Extent frame, Point delta);
// The view's source rectangle in whole pixels: at least one pixel, inside the picture.
Box ZoomSourceBox(const ZoomView& view, Extent frame);
