// The camera's time as the on-screen clock shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ClockText {
    std::wstring time;          // "2026-12-29 14:05:09", in local time
    std::wstring_view weekDay;  // "星期二"
};

// Empty for a time that the system cannot break down. The week day is wide text of its own, so it
// reads right whatever the system's ANSI code page.
std::optional<ClockText> ClockTextOf(int64_t secondsSince1970);
