/*
 * Estimates text widths from character ranges alone, with no font or device context, and builds
 * the numbered labels.
 */
#include "media/overlay/text_measure.h"

bool IsWideGlyph(wchar_t c) {
    return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D ||
           c == 0x2026;
}

int64_t MeasureText(std::wstring_view text, int64_t size, int spacing, int extra) {
    int64_t width = extra;
    // Half a cell rounds down: size 15, spacing 2 and extra 4 give one narrow and one wide
    // character 4 + 9 + 17 = 30.
    for (const wchar_t c : text) width += int64_t{spacing} + (IsWideGlyph(c) ? size : size / 2);
    return width;
}

std::wstring NumberedLabel(std::wstring_view word, int index) {
    static constexpr std::wstring_view kNumerals = L"一二三四五六七八九十";
    std::wstring text(word);
    if (index >= 0 && index < static_cast<int>(kNumerals.size())) text += kNumerals[index];
    return text;
}
