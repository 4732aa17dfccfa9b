/*
 * Holds the target map, created on first call so that static registrations in any source file can
 * use it.
 */
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"

std::map<std::string, FuzzFunction>& FuzzTargets() {
    static std::map<std::string, FuzzFunction> targets;
    return targets;
}

void FuzzFrameSink::Check(const FrameSlot& frame) { FUZZ_CHECK(frame.payload.size() <= kFrameCapacity); }
