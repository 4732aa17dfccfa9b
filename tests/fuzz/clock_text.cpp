// The camera's clock as the on-screen clock shows it: the time base packet can name any second.
#include "core/clock_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"

FUZZ_TARGET(clock_text) {
    FuzzInput input(bytes);
    const auto seconds = static_cast<int64_t>(uint64_t{input.Number32()} << 32 | input.Number32());
    if (const std::optional<ClockText> text = ClockTextOf(seconds)) FUZZ_CHECK(!text->weekDay.empty());
}
