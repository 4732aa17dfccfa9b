#pragma once

// Prints to the standard output in one write, so that lines of different threads stay whole.
// Never pass it a password, a digest, a key or an Authorization line.
[[gnu::format(printf, 1, 2)]] void Diagnostic(const char* format, ...) noexcept;
