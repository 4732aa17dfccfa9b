#include <algorithm>
#include <memory>

#include "mp4/writer/moov_placement.h"
#include "mp4/writer/mp4_writer.h"
#include "mp4/writer/sample_timing.h"

namespace {

constexpr uint32_t kLoneVideoDelta = 40;  // one picture at 25 a second
constexpr uint32_t kAacFrameSamples = 1024;

uint32_t EmptyEdit(int64_t trackStart, int64_t otherStart) {
    if (otherStart < 0 || otherStart >= trackStart) return 0;
    return static_cast<uint32_t>(std::min<int64_t>(trackStart - otherStart, 0xFFFFFFFF));
}

// AAC of our own encoder: its delay is cut off the front, and so is any sound from before the
// first picture, so that the file still begins with its pictures; sound that begins later waits
// in an empty edit.
Mp4Edit PrimedEdit(const Mp4WriterContext& ctx, const Mp4Track& audio) {
    Mp4Edit edit;
    const int64_t earlyMs = ctx.firstVideoTime - ctx.firstAudioTime;
    if (earlyMs <= 0) {
        edit.emptyMs = EmptyEdit(ctx.firstAudioTime, ctx.firstVideoTime);
        edit.mediaTime = std::min(ctx.aacPriming, audio.mediaDuration);
    } else {
        const int64_t early = earlyMs * audio.timescale / 1000;
        edit.mediaTime =
            static_cast<uint32_t>(std::min<int64_t>(ctx.aacPriming + early, audio.mediaDuration));
    }
    return edit;
}

bool Primed(const Mp4WriterContext& ctx) { return ctx.audioType == MP4_AUDIO_AAC && ctx.aacPriming > 0; }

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
    audio.edit = Primed(ctx) ? PrimedEdit(ctx, audio)
                             : Mp4Edit{.emptyMs = EmptyEdit(ctx.firstAudioTime, ctx.firstVideoTime)};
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
    if (audio && !Primed(ctx)) video.edit.emptyMs = EmptyEdit(ctx.firstVideoTime, ctx.firstAudioTime);
    parts.movie = {
        .creationTime = ctx.creationTime,
        .durationMs = std::max(video.trackDuration, audio ? parts.audio.trackDuration : 0),
        .video = &parts.video,
        .audio = audio ? &parts.audio : nullptr,
    };
    return true;
}

namespace {

// Places the checkpoint at `at`, or through a copy further on when a live moov is in the way.
Mp4Result CheckpointAt(Mp4WriterContext& ctx, uint64_t at) {
    const size_t complete = ctx.videoSamples.size() - (ctx.pictureOpen ? 1 : 0);
    Mp4MovieParts parts;
    if (complete == 0 || !DescribeMovie(ctx, complete, false, 0, parts)) return MP4_FAILED;
    const bool placed = PlaceMoov(ctx, parts.movie, at, false);
    ReturnToData(ctx);
    return placed ? MP4_OK : MP4_FAILED;
}

}  // namespace

Mp4Result mp4_checkpoint(Mp4WriterContext* ctx, uint64_t room) {
    const uint64_t p = ctx->DataEnd();
    const uint64_t reserve = static_cast<uint64_t>(ctx->largestCheckpointAmount) * 3 / 2;
    // The next data overwrites the reserve and, when it runs longer, the checkpoint once a newer
    // one has taken its place.
    const uint64_t at = std::max(std::min(p + reserve, ctx->mdatPosition + kMp4MaxOffset), p + room);
    return CheckpointAt(*ctx, at);
}

Mp4Result mp4_writer_close(Mp4WriterContext* ctx) {
    if (!ctx) return MP4_FAILED;
    const std::unique_ptr<Mp4WriterContext, ContextCloser> owned(ctx);
    if (!ctx->audioFile || !ctx->mainFile || ctx->videoSamples.empty()) return MP4_FAILED;
    ctx->pictureOpen = false;
    const uint64_t p = ctx->DataEnd();
    Mp4MovieParts parts;
    if (!DescribeMovie(*ctx, ctx->videoSamples.size(), true, p, parts)) return MP4_FAILED;
    // The audio goes after the video: when it would reach the live checkpoint, a last one behind
    // it and the final moov goes first.
    const uint64_t moovAt = p + ctx->audioBytes;
    if (!ClearOfLiveMoovs(*ctx, p, ctx->audioBytes))
        CheckpointAt(*ctx, std::max(BehindLiveMoovs(*ctx), moovAt + MeasureMoov(parts.movie) + 8));
    if (ctx->dataPositionLost) ReturnToData(*ctx);

    BoxWriter& w = ctx->w;
    AppendAudioChunk(w, *ctx->audioFile, ctx->audioBytes, ctx->audioType);
    ctx->mdatPayload += ctx->audioBytes;
    PlaceMoov(*ctx, parts.movie, moovAt, true);
    CountFailure(w, ctx->mainFile->Close());
    ctx->mainFile.reset();
    return ctx->errorSum == 0 ? MP4_OK : MP4_FAILED;
}
