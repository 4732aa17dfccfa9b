#include "platform/diagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void Diagnostic(const char* format, ...) noexcept {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length <= 0) return;

    const size_t size = std::min<size_t>(length, sizeof text - 1);
    if (size < static_cast<size_t>(length)) text[size - 1] = '\n';
    std::fwrite(text, 1, size, stdout);
    std::fflush(stdout);
}
