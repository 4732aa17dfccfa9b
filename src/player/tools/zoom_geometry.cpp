#include "player/tools/zoom_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double ShownLength(int32_t size, double factor) { return size / ClampZoom(factor); }

// The corner that keeps a length of the view inside the picture.
double KeepInPicture(double corner, int32_t size, double factor) {
    const double room = std::max(size - ShownLength(size, factor), 0.0);
    if (!(corner > 0.0)) return 0.0;  // what is not a number too
    return std::min(corner, room);
}

double Fraction(double value) { return std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0); }

float WindowFraction(int32_t value, int32_t size) {
    if (size <= 0) return 0.5F;
    return std::clamp(static_cast<float>(value) / static_cast<float>(size), 0.0F, 1.0F);
}

// The part of the view's length in whole pixels, and where it starts.
struct Run {
    int32_t start;
    int32_t length;
};

Run WholePixels(double corner, int32_t size, double factor) {
    if (size <= 0) return {0, 0};
    const double length = std::clamp(std::round(ShownLength(size, factor)), 1.0, static_cast<double>(size));
    const double start = corner > 0.0 ? std::min(std::round(corner), size - length) : 0.0;
    return {static_cast<int32_t>(start), static_cast<int32_t>(length)};
}

}  // namespace

double ClampZoom(double factor) {
    if (std::isnan(factor)) return kMinZoom;
    return std::clamp(factor, kMinZoom, kMaxZoom);
}

bool LayoutTakesZoom(double factor) { return factor >= kMinZoom && factor <= kLayoutMaxZoom; }

double ZoomStep(double factor, int direction) {
    if (direction == ZOOM_IN) return factor * kZoomStep;
    if (direction == ZOOM_OUT) return factor / kZoomStep;
    return factor;
}

ZoomDirection WheelDirection(int32_t wParam) {
    if (wParam > 0) return ZOOM_IN;
    if (wParam < 0) return ZOOM_OUT;
    return ZOOM_KEEP;
}

ZoomCentre ZoomCentreOf(Point window, Extent client) {
    return {WindowFraction(window.x, client.width), WindowFraction(window.y, client.height)};
}

Point ZoomDragDelta(Point from, Point to, Scale scale) {
    const auto delta = [](int32_t a, int32_t b, int32_t factor) {
        return SaturateToInt32(-((int64_t{b} - a) * factor) / kScaleOne);
    };
    return {delta(from.x, to.x, scale.x), delta(from.y, to.y, scale.y)};
}

ZoomView ZoomAround(const ZoomView& view, Extent frame, double factor, double fractionX, double fractionY) {
    const double fx = Fraction(fractionX);
    const double fy = Fraction(fractionY);
    const double next = ClampZoom(factor);
    const auto corner = [&](double from, int32_t size, double fraction) {
        if (size <= 0) return 0.0;
        const double under =
            KeepInPicture(from, size, view.factor) + fraction * ShownLength(size, view.factor);
        return KeepInPicture(under - fraction * ShownLength(size, next), size, next);
    };
    return {next, corner(view.left, frame.width, fx), corner(view.top, frame.height, fy)};
}

ZoomView PanZoomView(const ZoomView& view, Extent frame, Point delta) {
    const double factor = ClampZoom(view.factor);
    return {factor, KeepInPicture(view.left + delta.x / factor, frame.width, factor),
            KeepInPicture(view.top + delta.y / factor, frame.height, factor)};
}

Box ZoomSourceBox(const ZoomView& view, Extent frame) {
    const Run across = WholePixels(view.left, frame.width, view.factor);
    const Run down = WholePixels(view.top, frame.height, view.factor);
    return {across.start, down.start, across.length, down.length};
}
