// The page and Windows speak UTF-16; the camera gets text in the system's ANSI code page.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// A character that the code page lacks becomes '?', never a look-alike such as a plain quote.
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view text);

// False, with the target unchanged, for a null text and for one that does not fit.
template <size_t N>
bool CopyText(wchar_t (&target)[N], const wchar_t* text) {
    if (!text) return false;
    const std::wstring_view view(text);
    if (view.size() >= N) return false;
    std::copy_n(text, view.size() + 1, target);
    return true;
}
