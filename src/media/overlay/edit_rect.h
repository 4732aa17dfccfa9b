// The vocabulary of the region tools. Every coordinate is in video pixels.
#pragma once

#include <cstdint>

struct Point {
    int32_t x = -1;  // -1 marks a point that is not set
    int32_t y = -1;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Box {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

enum RectEditKind : int32_t {
    EDIT_NONE = -1,
    EDIT_ROI = 1,
    EDIT_REGION_COVER = 2,
    EDIT_DIGITAL_ZOOM = 3,
    EDIT_MOTION_DETECTION = 4,
    EDIT_MD_OCCLUDE = 5,
    EDIT_REGION_INVASION = 6,
    EDIT_BORDER_DETECTION = 7,
    EDIT_OVER_LINE_DETECTION = 8,
    EDIT_3D_POSITION = 9,
    EDIT_REGION_FOCUS = 10,
    EDIT_REGION_EXPOSE = 11,
    EDIT_PTZ_REGION_COVER = 12,
    EDIT_AREA_COMPENSATION = 13,
    EDIT_WHITE_BALANCE = 14,
};

// The two grids. The numbers are those that WM_PLAYER_AC_WB_CHANGED carries.
enum GridKind : int32_t { GRID_AC = 1, GRID_WB = 2 };

// One region. Going round a shape visits p1, p3, p4, p2; a line runs from p1 to p4.
struct EditRect {
    bool used = false;
    bool selected = false;
    Point p1;
    Point p2;
    Point p3;
    Point p4;
    int32_t extra = -1;  // a line's DetectDirection

    // The other's points, and its extra when it gives one.
    void TakePoints(const EditRect& other) {
        p1 = other.p1;
        p2 = other.p2;
        p3 = other.p3;
        p4 = other.p4;
        if (other.extra >= 0) extra = other.extra;
    }
};

// What the decoder draws for the current tool.
enum RectDrawMode : int32_t {
    DRAW_NOTHING = 0,
    DRAW_OUTLINES = 1,  // rectangle outlines with corner markers
    DRAW_LINES = 3,     // crossing lines with their arrows and labels
    DRAW_QUADS = 4,     // four-point regions with labels
    DRAW_PLAIN_OUTLINES = 6,
    DRAW_AC_GRID = 7,
    DRAW_WB_GRID = 8,
};

// A coordinate of a picture of the size `from` at the size `to`, truncated at each step as the page's
// own conversions are; one that is not set (negative) stays as it is.
inline int32_t RescaleCoordinate(int32_t value, int32_t to, int32_t from) {
    if (value < 0 || to <= 0 || from <= 0) return value;
    return static_cast<int32_t>(int64_t{value} * (int64_t{to} * 10'000 / from) / 10'000);
}

inline constexpr int kRegionTableSize = 128;
inline constexpr int kOSDTitleCount = 6;
