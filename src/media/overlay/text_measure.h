// How wide the overlays take a text to be before it is rendered: the label and OSD fonts give a
// wide glyph a full cell of the font size and any other half of one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether a character takes a full cell of the font.
bool IsWideGlyph(wchar_t character);

// The extra width once, then for each character the spacing and its cell of a font of that size.
int64_t MeasureText(std::wstring_view text, int64_t size, int spacing, int extra);

// The words of the region and line labels, which the entry's numeral follows.
inline constexpr wchar_t kAreaLabelWord[] = L"区域";
inline constexpr wchar_t kLineLabelWord[] = L"界线";
// The word and the numeral of entry index + 1; entries beyond the ten numerals have the word alone.
std::wstring NumberedLabel(std::wstring_view word, int index);
