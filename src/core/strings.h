// Helpers for the ASCII text of the protocols. None of them depends on the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Without blanks, tabs and line ends on either side.
std::string_view Trim(std::string_view text);

// Takes the text up to the separator, or all of it, off the front; the separator is dropped.
std::string_view TakeUntil(std::string_view& text, char separator);

// The decimal number at the start of the text, after blanks and a sign. It is 0 when there is no
// digit, and the nearest limit when it does not fit.
int32_t ParseDecimal(std::string_view text);
