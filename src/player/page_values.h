// How the player's setters take values from the page. Each refuses with 1 and leaves the member as
// it was; a text is refused when it is null, too long for its member, or not fit for where it goes.
#pragma once

#include "platform/text.h"
#include "player/page_text.h"

template <size_t N>
long StorePageText(wchar_t (&member)[N], const wchar_t* text, PageTextUse use) {
    if (!text || !IsAcceptedPageText(text, use)) return 1;
    return CopyText(member, text) ? 0 : 1;
}

// For a getter whose out-pointer may be null.
template <class Out, class Value>
long ReturnValue(Out* out, Value value) {
    if (!out) return 1;
    *out = static_cast<Out>(value);
    return 0;
}
