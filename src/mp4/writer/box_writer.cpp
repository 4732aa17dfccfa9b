/*
 * Writes integers, codes and byte runs through a BoxWriter that tracks its own position and counts
 * failures in a shared error sum. All output passes through PutBytes. Boxes nest by their
 * remembered start: BeginBox leaves a zero size, the content follows, and EndBox goes back to fill
 * it in.
 */
#include "mp4/writer/box_writer.h"

#include <array>
#include <limits>

int CountFailure(BoxWriter& w, bool ok) {
    if (ok) return 0;
    // The sum only goes down, so failures cannot cancel each other: three of them leave it 3
    // lower.
    --*w.errorSum;
    return -1;
}

int PutBytes(BoxWriter& w, ByteSpan bytes) {
    const bool ok = w.out->Write(bytes);
    // The position goes on as if the bytes were there, so that sizes stay consistent; whoever
    // depends on the bytes sees the error sum.
    w.position += bytes.size();
    w.end = std::max(w.end, w.position);
    return CountFailure(w, ok);
}

namespace {

template <class T, size_t N = sizeof(T)>
int PutBigEndian(BoxWriter& w, T value) {
    std::array<uint8_t, N> bytes;
    // The highest byte goes first. With N = 3, 0x00012345 becomes 01 23 45 and the top byte is
    // dropped.
    for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(value >> 8 * (N - 1 - i));
    return PutBytes(w, bytes);
}

}  // namespace

int PutU8(BoxWriter& w, uint8_t value) { return PutBigEndian(w, value); }
int PutU16(BoxWriter& w, uint16_t value) { return PutBigEndian(w, value); }
int PutU24(BoxWriter& w, uint32_t value) { return PutBigEndian<uint32_t, 3>(w, value); }
int PutU32(BoxWriter& w, uint32_t value) { return PutBigEndian(w, value); }
int PutFourcc(BoxWriter& w, const char (&code)[5]) { return PutBytes(w, AsBytes({code, 4})); }

int PutZeros(BoxWriter& w, size_t count) {
    static constexpr uint8_t kZeros[64] = {};
    int result = 0;
    for (; count > 0; count -= std::min(count, sizeof kZeros))
        result |= PutBytes(w, ByteSpan(kZeros, std::min(count, sizeof kZeros)));
    return result;
}

int SeekWriter(BoxWriter& w, uint64_t position) {
    // Set before the seek is tried, so sizes worked out from positions hold even if it fails.
    // `end` stays as it is, since nothing was written.
    w.position = position;
    return CountFailure(w, w.out->Seek(position));
}

uint64_t BeginBox(BoxWriter& w, const char (&type)[5]) {
    const uint64_t start = w.position;
    PutU32(w, 0);
    PutFourcc(w, type);
    return start;
}

int EndBox(BoxWriter& w, uint64_t start) {
    const uint64_t end = w.position;
    const uint64_t size = end - start;
    // A size beyond 32 bits counts as a failure, and the field then gets its low 32 bits.
    int result = CountFailure(w, size <= std::numeric_limits<uint32_t>::max());
    result |= SeekWriter(w, start);
    result |= PutU32(w, static_cast<uint32_t>(size));
    // Back to the end, so that the next box follows this one instead of overwriting its content.
    result |= SeekWriter(w, end);
    return result;
}

int CopyFrom(BoxWriter& w, Mp4Output& source, uint64_t bytes) {
    int result = CountFailure(w, source.Seek(0));
    std::array<uint8_t, 65536> block;
    for (uint64_t left = bytes; left > 0;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        const size_t got = source.Read(std::span(block).first(want));
        if (CountFailure(w, got == want) != 0) {
            // Clears what an earlier block left in the buffer: with 100 of 65,536 bytes read,
            // bytes 100 onwards become zero.
            std::fill(block.begin() + static_cast<ptrdiff_t>(got),
                      block.begin() + static_cast<ptrdiff_t>(want), 0);
            result = -1;
        }
        result |= PutBytes(w, std::span(block).first(want));
        left -= want;
    }
    return result;
}
