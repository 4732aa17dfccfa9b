/*
 * Peels up to two prefixes off a sample by narrowing a view, copying nothing, so the result must
 * not outlive the sample's bytes.
 */
#include "media/filters/decoder_input.h"

#include "core/frame.h"

namespace {

constexpr uint8_t kAccessUnitDelimiter[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0};

bool TakePrefix(ByteSpan& bytes, ByteSpan prefix) {
    if (!StartsWith(bytes, prefix)) return false;
    bytes = bytes.subspan(prefix.size());
    return true;
}

}  // namespace

DecoderInput ParseDecoderInput(ByteSpan sample) {
    DecoderInput input{sample};
    input.decodeOnly = TakePrefix(input.accessUnit, kDecodeOnlyPrefix);
    TakePrefix(input.accessUnit, kAccessUnitDelimiter);
    return input;
}
