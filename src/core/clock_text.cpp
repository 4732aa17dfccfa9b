#include "core/clock_text.h"

#include <ctime>
#include <cwchar>
#include <iterator>

namespace {

constexpr std::wstring_view kWeekDays[] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                           L"星期四", L"星期五", L"星期六"};

// Also beyond 2038 in the 32-bit build.
bool BreakDown(int64_t seconds, std::tm& local) {
#ifdef _WIN32
    const __time64_t time = seconds;
    return _localtime64_s(&local, &time) == 0;
#else
    const std::time_t time = static_cast<std::time_t>(seconds);
    return localtime_r(&time, &local) != nullptr;
#endif
}

}  // namespace

std::optional<ClockText> ClockTextOf(int64_t secondsSince1970) {
    std::tm local{};
    if (!BreakDown(secondsSince1970, local) || local.tm_wday < 0 || local.tm_wday > 6) return std::nullopt;
    wchar_t time[32];
    // The year of a far second lies beyond an int.
    std::swprintf(time, std::size(time), L"%04lld-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900LL,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return ClockText{time, kWeekDays[local.tm_wday]};
}
