#include "mp4/writer/moov_placement.h"

#include <algorithm>

namespace {

constexpr uint64_t kFreeHeaderSize = 8;

// Measures what a box would take, without writing it.
class CountingOutput final : public Mp4Output {
public:
    bool Write(ByteSpan) override { return true; }
    bool Seek(uint64_t) override { return true; }
    std::optional<uint64_t> Position() override { return 0; }
    size_t Read(std::span<uint8_t>) override { return 0; }
    bool Flush() override { return true; }
    bool Close() override { return true; }
};

uint64_t LastLiveEnd(const Mp4WriterContext& ctx) {
    uint64_t end = 0;
    for (const Mp4MoovSpot& spot : ctx.liveMoovs) end = std::max(end, spot.end);
    return end;
}

void PutFreeBox(BoxWriter& w, uint64_t from, uint64_t to) {
    SeekWriter(w, from);
    WriteFreeHeader(w, static_cast<uint32_t>(to - from));
}

// Writes the movie at a place that ClearOfLiveMoovs allows, then lets the mdat size lead to it.
bool PutMoovAt(Mp4WriterContext& ctx, const Mp4Movie& movie, uint64_t at, uint64_t size, bool closing) {
    if (at - ctx.mdatPosition > kMp4MaxOffset) return false;
    BoxWriter& w = ctx.w;
    const int32_t errorsBefore = ctx.errorSum;
    const uint64_t fileEnd = w.end;
    const uint64_t end = at + size;
    const uint64_t lastLive = LastLiveEnd(ctx);
    // Behind the live moovs the new one is made inside one free box that reaches past it, and that
    // box then shrinks to end where the new one begins; before them, it is inside the mdat.
    const bool behind = !ctx.liveMoovs.empty() && at >= lastLive + kFreeHeaderSize;
    if (behind) PutFreeBox(w, lastLive, std::max(fileEnd, end + kFreeHeaderSize));
    SeekWriter(w, at);
    WriteMoov(w, movie);
    // Older moovs and data further on are one free box to a reader.
    if (closing || fileEnd > end) PutFreeBox(w, end, std::max(fileEnd, end + kFreeHeaderSize));
    if (behind) PutFreeBox(w, lastLive, at);
    CountFailure(w, ctx.mainFile->Flush());
    if (ctx.errorSum != errorsBefore) return false;

    SeekWriter(w, ctx.mdatPosition);
    PutU32(w, static_cast<uint32_t>(at - ctx.mdatPosition));
    CountFailure(w, ctx.mainFile->Flush());
    if (ctx.errorSum != errorsBefore) {
        // The new size may or may not be in the file: a reader may find either moov.
        ctx.liveMoovs.push_back({at, end});
        return false;
    }
    ctx.liveMoovs = {{at, end}};
    return true;
}

}  // namespace

uint64_t Mp4WriterContext::FirstLiveMoov() const {
    uint64_t first = 0;
    for (const Mp4MoovSpot& spot : liveMoovs) first = first == 0 ? spot.start : std::min(first, spot.start);
    return first;
}

uint64_t MeasureMoov(const Mp4Movie& movie) {
    CountingOutput counter;
    int32_t ignored = 0;
    BoxWriter dryRun{&counter, &ignored, 0};
    WriteMoov(dryRun, movie);
    return dryRun.position;
}

uint64_t BehindLiveMoovs(const Mp4WriterContext& ctx) { return LastLiveEnd(ctx) + kFreeHeaderSize; }

bool ClearOfLiveMoovs(const Mp4WriterContext& ctx, uint64_t at, uint64_t size) {
    return ctx.liveMoovs.empty() || at + size + kFreeHeaderSize <= ctx.FirstLiveMoov() ||
           at >= BehindLiveMoovs(ctx);
}

bool PlaceMoov(Mp4WriterContext& ctx, const Mp4Movie& movie, uint64_t at, bool closing) {
    const uint64_t size = MeasureMoov(movie);
    if (!ClearOfLiveMoovs(ctx, at, size)) {
        // Just far enough that the moov at `at` and its free box header then stay before the copy.
        const uint64_t copyAt = std::max(BehindLiveMoovs(ctx), at + size + kFreeHeaderSize);
        // A file without its final moov would be lost; one that is killed during its close only
        // may be.
        if (!PutMoovAt(ctx, movie, copyAt, size, closing) && !closing) return false;
    }
    return PutMoovAt(ctx, movie, at, size, closing);
}
