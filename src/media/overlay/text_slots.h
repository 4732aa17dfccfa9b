// Text for the decoder's slots, rendered once with GDI into the white-on-black bitmap that the
// planes blend.
#pragma once

#include <string_view>

#include "media/overlay/plane_drawing.h"

// The slot keeps its place; its size and bits become the text's. False, with the slot not shown,
// for empty text or when GDI refuses.
bool RenderTextSlot(TextSlot& slot, std::wstring_view text, int fontHeight, int fontWeight);
