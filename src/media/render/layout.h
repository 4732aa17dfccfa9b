// Where the picture goes inside a window.
#pragma once

#include "media/overlay/edit_rect.h"

// The grey around and behind the picture. It reads the same as a COLORREF and as RGB.
inline constexpr uint32_t kBackgroundColour = 0xB4B4B4;

// The largest centred box on the screen that is a whole multiple of the picture's reduced ratio. A
// picture of unknown size gets the whole screen.
Box FitToScreen(int videoWidth, int videoHeight, int screenWidth, int screenHeight);

// The window's area enlarged around its centre.
Box ZoomedBox(int width, int height, double zoom);
