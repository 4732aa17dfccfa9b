#include <algorithm>
#include <memory>

#include "mp4/writer/mp4_writer.h"
#include "mp4/writer/sample_timing.h"

namespace {

constexpr uint32_t kLoneVideoDelta = 40;  // one picture at 25 a second
constexpr uint32_t kAacFrameSamples = 1024;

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

uint32_t EmptyEdit(int64_t trackStart, int64_t otherStart) {
    if (otherStart < 0 || otherStart >= trackStart) return 0;
    return static_cast<uint32_t>(std::min<int64_t>(trackStart - otherStart, 0xFFFFFFFF));
}

bool DescribeAudio(const Mp4WriterContext& ctx, uint64_t audioOffset, Mp4MovieParts& parts) {
    Mp4Track& audio = parts.audio;
    audio.id = 2;
    audio.samples = ctx.audioSamples;
    audio.chunkOffset = static_cast<uint32_t>(audioOffset);
    if (ctx.audioType == MP4_AUDIO_AAC) {
        audio.entry = Mp4SampleEntry::Aac;
        audio.timescale = ctx.aac.sampleRate;
        auto timing = BuildTiming(ctx.audioSamples, audio.timescale, kAacFrameSamples);
        if (!timing) return false;
        parts.audioRuns = std::move(timing->runs);
        audio.mediaDuration = timing->mediaDuration;
        audio.aac = ctx.aac;
        ComputeBitRates(ctx.audioSamples, audio.timescale, kAacFrameSamples, audio.aac);
    } else {
        audio.entry = Mp4SampleEntry::LayerII;
        audio.timescale = kLayerIIRate;
        const auto frames = static_cast<uint32_t>(ctx.audioSamples.size());
        parts.audioRuns = {{frames, static_cast<uint32_t>(kLayerIIFrameSamples)}};
        audio.mediaDuration = frames * static_cast<uint32_t>(kLayerIIFrameSamples);
    }
    audio.stts = parts.audioRuns;
    audio.trackDuration = ToMovieTime(audio.mediaDuration, audio.timescale);
    audio.edit.emptyMs = EmptyEdit(ctx.firstAudioTime, ctx.firstVideoTime);
    return true;
}

// Seeks back to where the next sample goes.
void ReturnToData(Mp4WriterContext& ctx) {
    if (SeekWriter(ctx.w, ctx.DataEnd()) != 0) ctx.dataPositionLost = true;
}

// Closing frees the context on every path, whatever the result.
struct ContextCloser {
    void operator()(Mp4WriterContext* ctx) const {
        if (ctx->mainFile) ctx->mainFile->Close();
        if (ctx->audioFile) ctx->audioFile->Close();
        delete ctx;
    }
};

}  // namespace

bool DescribeMovie(const Mp4WriterContext& ctx, size_t videoCount, bool withAudio, uint64_t audioOffset,
                   Mp4MovieParts& parts) {
    const std::span<const Mp4Sample> samples = std::span(ctx.videoSamples).first(videoCount);
    auto timing = BuildTiming(samples, kMovieTimescale, kLoneVideoDelta);
    if (!timing) return false;
    parts.videoRuns = std::move(timing->runs);
    Mp4Track& video = parts.video;
    video.entry = ctx.videoKind == VIDEO_CODEC_H265 ? Mp4SampleEntry::Hevc : Mp4SampleEntry::Avc;
    video.mediaDuration = timing->mediaDuration;
    video.trackDuration = ToMovieTime(video.mediaDuration, video.timescale);
    video.width = ctx.width;
    video.height = ctx.height;
    video.samples = samples;
    video.stts = parts.videoRuns;
    video.syncTable = true;
    video.chunkOffset = static_cast<uint32_t>(ctx.mdatPosition + 8);
    video.parameterSets = &ctx.sets;

    const bool audio = withAudio && !ctx.audioSamples.empty();
    if (audio && !DescribeAudio(ctx, audioOffset, parts)) return false;
    if (audio) video.edit.emptyMs = EmptyEdit(ctx.firstVideoTime, ctx.firstAudioTime);
    parts.movie = {
        .creationTime = ctx.creationTime,
        .durationMs = std::max(video.trackDuration, audio ? parts.audio.trackDuration : 0),
        .video = &parts.video,
        .audio = audio ? &parts.audio : nullptr,
    };
    return true;
}

Mp4Result mp4_checkpoint(Mp4WriterContext* ctx, uint64_t room) {
    const size_t complete = ctx->videoSamples.size() - (ctx->pictureOpen ? 1 : 0);
    Mp4MovieParts parts;
    if (complete == 0 || !DescribeMovie(*ctx, complete, false, 0, parts)) return MP4_FAILED;

    // The new `moov` never overlaps the valid one: until the mdat size is rewritten, the old one
    // is what a reader finds.
    const uint64_t p = ctx->DataEnd();
    const uint64_t limit = ctx->mdatPosition + kMp4MaxOffset;
    uint64_t q = std::min(p + static_cast<uint64_t>(ctx->largestCheckpointAmount) * 3 / 2, limit);
    q = std::max(q, p + room);
    if (ctx->moovEnd != 0) {
        q = std::max(q, ctx->moovEnd);
        if (q > ctx->moovEnd && q - ctx->moovEnd < 8) q = ctx->moovEnd + 8;
    }
    if (q > limit) return MP4_FAILED;

    BoxWriter& w = ctx->w;
    const int32_t errorsBefore = ctx->errorSum;
    if (ctx->moovEnd != 0 && q > ctx->moovEnd) {
        // The bytes between the two are no box of their own yet.
        SeekWriter(w, ctx->moovEnd);
        WriteFreeHeader(w, static_cast<uint32_t>(q - ctx->moovEnd));
    }
    SeekWriter(w, q);
    WriteMoov(w, parts.movie);
    const uint64_t moovEnd = w.position;
    CountFailure(w, ctx->mainFile->Flush());
    if (ctx->errorSum != errorsBefore) {
        ReturnToData(*ctx);
        return MP4_FAILED;
    }
    SeekWriter(w, ctx->mdatPosition);
    PutU32(w, static_cast<uint32_t>(q - ctx->mdatPosition));
    CountFailure(w, ctx->mainFile->Flush());
    // Should the new size not have arrived, either `moov` may be the valid one: keep clear of both.
    if (ctx->errorSum == errorsBefore || ctx->moovStart == 0) ctx->moovStart = q;
    ctx->moovEnd = moovEnd;
    ReturnToData(*ctx);
    return ctx->errorSum == errorsBefore ? MP4_OK : MP4_FAILED;
}

Mp4Result mp4_writer_close(Mp4WriterContext* ctx) {
    if (!ctx) return MP4_FAILED;
    const std::unique_ptr<Mp4WriterContext, ContextCloser> owned(ctx);
    if (!ctx->audioFile || !ctx->mainFile || ctx->videoSamples.empty()) return MP4_FAILED;
    ctx->pictureOpen = false;
    const uint64_t p = ctx->DataEnd();
    Mp4MovieParts parts;
    if (!DescribeMovie(*ctx, ctx->videoSamples.size(), true, p, parts)) return MP4_FAILED;
    // The audio and the final `moov` take the place after the video: when that would reach the
    // checkpoint's `moov`, a new checkpoint goes beyond them first.
    CountingOutput counter;
    int32_t ignored = 0;
    BoxWriter dryRun{&counter, &ignored, 0};
    WriteMoov(dryRun, parts.movie);
    const uint64_t room = ctx->audioBytes + dryRun.position + 8;
    if (ctx->moovStart != 0 && p + room > ctx->moovStart) mp4_checkpoint(ctx, room);
    if (ctx->dataPositionLost) ReturnToData(*ctx);

    BoxWriter& w = ctx->w;
    CopyFrom(w, *ctx->audioFile, ctx->audioBytes);
    ctx->mdatPayload += ctx->audioBytes;
    WriteMoov(w, parts.movie);
    const uint64_t freeStart = w.position;
    WriteFreeHeader(w, static_cast<uint32_t>(std::max(w.end, freeStart + 8) - freeStart));
    CountFailure(w, ctx->mainFile->Flush());
    SeekWriter(w, ctx->mdatPosition);
    PutU32(w, static_cast<uint32_t>(8 + ctx->mdatPayload));
    CountFailure(w, ctx->mainFile->Close());
    ctx->mainFile.reset();
    return ctx->errorSum == 0 ? MP4_OK : MP4_FAILED;
}
