#include "player/page_text.h"

#include <algorithm>

namespace {

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

bool IsRefused(wchar_t c, PageTextUse use) {
    switch (use) {
    case PageTextUse::kAny: return false;
    case PageTextUse::kHeaderValue: return IsControl(c);
    case PageTextUse::kQuoted: return IsControl(c) || c == L'"' || c == L'\\';
    case PageTextUse::kHost:
        return IsControl(c) || std::wstring_view(L" \"\\/?#@%:").find(c) != std::wstring_view::npos;
    }
    return true;
}

}  // namespace

bool IsAcceptedPageText(std::wstring_view text, PageTextUse use) {
    return std::none_of(text.begin(), text.end(), [use](wchar_t c) { return IsRefused(c, use); });
}
