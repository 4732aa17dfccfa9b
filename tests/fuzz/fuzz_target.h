// A fuzz target: a function that takes any bytes and hands them to one reader. Each registers
// under its file's name, so that the same function serves the libFuzzer program of its own and
// the replay of the kept corpus in the unit tests.
#pragma once

#include <map>
#include <string>

#include "core/bytes.h"

using FuzzFunction = void (*)(ByteSpan bytes);

std::map<std::string, FuzzFunction>& FuzzTargets();

// A libFuzzer program stops with the input that broke the rule; the replay counts a failure.
void ReportFuzzFailure(const char* rule, const char* file, int line);

#define FUZZ_CHECK(rule) ((rule) ? void() : ReportFuzzFailure(#rule, __FILE__, __LINE__))

#define FUZZ_TARGET(name)                                       \
    static void Fuzz_##name(ByteSpan bytes);                    \
    [[maybe_unused]] static const bool fuzz_registered_##name = \
        FuzzTargets().emplace(#name, Fuzz_##name).second;       \
    static void Fuzz_##name(ByteSpan bytes)
