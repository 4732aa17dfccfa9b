// The VMR7 path's texts, rendered with GDI one bit a pixel.
#pragma once

#include <optional>
#include <string_view>

#include "media/overlay/surface_drawing.h"

// In the OSD font of that height: each character advances by the spacing more than its cell, a
// full font height for a wide glyph and half of one otherwise, and the last by the extra width
// too. Empty for an empty text or when GDI refuses.
std::optional<MonoText> RenderMonoText(std::wstring_view text, int fontHeight, int spacing, int extra);
