// How wide the overlays take a text to be before it is rendered: the label and OSD fonts give a
// wide glyph a full cell of the font size and any other half of one.
#pragma once

#include <cstdint>
#include <string_view>

// Whether a character takes a full cell of the font.
bool IsWideGlyph(wchar_t character);

// The extra width once, then for each character the spacing and its cell of a font of that size.
int64_t MeasureText(std::wstring_view text, int64_t size, int spacing, int extra);
