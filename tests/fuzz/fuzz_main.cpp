// The entry of a libFuzzer program, which holds exactly one target.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

void ReportFuzzFailure(const char* rule, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: the rule %s does not hold\n", file, line, rule);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzTargets().begin()->second(ByteSpan(data, size));
    return 0;
}
