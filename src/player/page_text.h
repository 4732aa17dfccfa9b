// Texts from the page that later go into a request to the camera. A text that could add a header
// line, end a quoted value or break out of a JSON string is refused where it enters.
#pragma once

#include <string_view>

enum class PageTextUse {
    kAny,          // never goes into a request as it stands (a password only feeds a hash)
    kHeaderValue,  // one line of a request: no control characters
    kQuoted,       // inside a quoted header value or a JSON string: no quote and no backslash either
    kHost,         // a host name or a dotted address: also no blank and nothing that ends the host part
};

bool IsAcceptedPageText(std::wstring_view text, PageTextUse use);
