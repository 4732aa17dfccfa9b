/*
 * Works out centred boxes in integer pixels, one fitted to a screen by the picture's ratio and one
 * scaled about the centre by a zoom factor.
 */
#include "media/render/layout.h"

#include <numeric>

Box FitToScreen(int videoWidth, int videoHeight, int screenWidth, int screenHeight) {
    if (videoWidth <= 0 || videoHeight <= 0) return {0, 0, screenWidth, screenHeight};
    const int divisor = std::gcd(videoWidth, videoHeight);
    const int a = videoWidth / divisor;
    const int b = videoHeight / divisor;

    // A ratio that does not reduce to less than the screen has no whole multiple that fits.
    int width = screenWidth;
    int height = screenHeight;
    // Cross products compare the two ratios without dividing. A 640x480 picture on 1920x1080
    // reduces to 4:3, and 3*1920 > 4*1080, so the height stays 1080, the width becomes 1080/3*4 =
    // 1440 and the box starts at x = 240.
    if (b * screenWidth > a * screenHeight) {
        width = b <= screenHeight ? screenHeight / b * a : screenHeight * a / b;
    } else {
        height = a <= screenWidth ? screenWidth / a * b : screenWidth * b / a;
    }
    return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

Box ZoomedBox(int width, int height, double zoom) {
    // At zoom 2, 640x480 gives {-320, -240, 1280, 960}.
    return {static_cast<int>(-width * (zoom - 1) / 2), static_cast<int>(-height * (zoom - 1) / 2),
            static_cast<int>(width * zoom), static_cast<int>(height * zoom)};
}
