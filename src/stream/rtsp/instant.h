#pragma once

#include <chrono>

using Duration = std::chrono::microseconds;

// The computer's clock as it stood when the session began, running on steadily from there: it
// serves both for time limits and as a date. Only the socket loop reads a real clock.
using Instant = std::chrono::sys_time<Duration>;
