#include "mp4/writer/mp4_writer.h"

#include "core/nal.h"
#include "platform/diagnostics.h"

namespace {

constexpr int64_t kCheckpointIntervalMs = 5000;

enum class NalRole { Skip, Slice, KeySlice, Vps, Sps, Pps };

NalRole RoleOf(VideoCodecType kind, ByteSpan unit) {
    if (kind == VIDEO_CODEC_H265) {
        const int type = H265TypeOf(unit);
        // Every VCL type is a picture that the decoder needs, leading pictures included; the
        // random-access ones can begin decoding.
        if (type < H265_NAL_VPS) {
            return type >= H265_NAL_FIRST_IRAP && type <= H265_NAL_LAST_IRAP ? NalRole::KeySlice
                                                                             : NalRole::Slice;
        }
        if (type == H265_NAL_VPS) return NalRole::Vps;
        if (type == H265_NAL_SPS) return NalRole::Sps;
        if (type == H265_NAL_PPS) return NalRole::Pps;
        return NalRole::Skip;
    }
    switch (H264TypeOf(unit)) {
    case H264_NAL_SLICE: return NalRole::Slice;
    case H264_NAL_IDR: return NalRole::KeySlice;
    case H264_NAL_SPS: return NalRole::Sps;
    case H264_NAL_PPS: return NalRole::Pps;
    default: return NalRole::Skip;
    }
}

// first_mb_in_slice 0, or first_slice_segment_in_pic_flag: the first slice of a picture.
bool BeginsPicture(VideoCodecType kind, ByteSpan unit) {
    if (kind == VIDEO_CODEC_H265) return unit.size() > 2 && unit[2] & 0x80;
    return unit.size() > 1 && unit[1] & 0x80;
}

void RunDueCheckpoint(Mp4WriterContext& ctx, int64_t timeMs) {
    if (ctx.lastCheckpointTime == 0) {
        ctx.lastCheckpointTime = timeMs;
        return;
    }
    if (static_cast<uint32_t>(timeMs - ctx.lastCheckpointTime) <= kCheckpointIntervalMs) return;
    ctx.largestCheckpointAmount = std::max(ctx.largestCheckpointAmount, ctx.bytesSinceCheckpoint);
    ctx.lastCheckpointTime = timeMs;
    mp4_checkpoint(&ctx, 0);
    ctx.bytesSinceCheckpoint = 0;
}

void PutLengthPrefixed(BoxWriter& w, ByteSpan unit) {
    PutU32(w, static_cast<uint32_t>(unit.size()));
    PutBytes(w, unit);
}

Mp4Result WriteSlice(Mp4WriterContext& ctx, ByteSpan unit, int64_t timeMs, bool key) {
    const bool starts = !ctx.pictureOpen;
    const bool inBandSets = starts && key;
    std::vector<const Bytes*> sets;
    if (inBandSets) {
        if (ctx.videoKind == VIDEO_CODEC_H265) sets.push_back(&ctx.sets.vps);
        sets.push_back(&ctx.sets.sps);
        sets.push_back(&ctx.sets.pps);
    }
    uint64_t size = 4 + unit.size();
    bool setMissing = false;
    for (const Bytes* set : sets) {
        // A length field of 0 would be a unit that no decoder accepts: the set is left out.
        if (set->empty()) setMissing = true;
        if (!set->empty()) size += 4 + set->size();
    }
    if (ctx.DataEnd() + size + ctx.audioBytes > kMp4MaxOffset) return MP4_FAILED;
    // Never into a live moov: a new one goes further on first.
    if (ctx.FirstLiveMoov() != 0 && ctx.DataEnd() + size > ctx.FirstLiveMoov() &&
        mp4_checkpoint(&ctx, size) != MP4_OK)
        return MP4_FAILED;

    BoxWriter& w = ctx.w;
    const int32_t errorsBefore = ctx.errorSum;
    if (ctx.dataPositionLost && SeekWriter(w, ctx.DataEnd()) == 0) ctx.dataPositionLost = false;
    for (const Bytes* set : sets) {
        if (!set->empty()) PutLengthPrefixed(w, *set);
    }
    PutLengthPrefixed(w, unit);
    if (ctx.errorSum != errorsBefore || ctx.dataPositionLost) {
        // The next sample takes the place of this one, whatever of it reached the file.
        ctx.dataPositionLost = true;
        ctx.pictureOpen = false;
        return MP4_FAILED;
    }
    if (starts) {
        ctx.videoSamples.push_back({timeMs, static_cast<uint32_t>(size), key});
        ctx.pictureOpen = true;
        if (ctx.firstVideoTime < 0) ctx.firstVideoTime = timeMs;
    } else {
        ctx.videoSamples.back().size += static_cast<uint32_t>(size);
    }
    ctx.mdatPayload += size;
    ctx.bytesSinceCheckpoint += static_cast<uint32_t>(size);
    // The file will not play from this picture, which the close reports; the rest of the access
    // unit still goes in, as the pictures after it need.
    if (setMissing) CountFailure(w, false);
    return MP4_OK;
}

}  // namespace

Mp4WriterContext* mp4_writer_create(std::unique_ptr<Mp4Output> mainFile, std::unique_ptr<Mp4Output> audioFile,
                                    int width, int height, VideoCodecType kind, int audioType,
                                    uint32_t creationTime) {
    if (audioType < MP4_AUDIO_PCM8 || audioType > MP4_AUDIO_AAC || width <= 0 || height <= 0) return nullptr;
    if ((kind != VIDEO_CODEC_H264 && kind != VIDEO_CODEC_H265) || !mainFile || !audioFile) return nullptr;
    if (kind == VIDEO_CODEC_H265) Diagnostic(" @@@l_mp4Mov =width=%d, height=%d \n", width, height);
    auto ctx = std::make_unique<Mp4WriterContext>();
    if (!ctx->encoder.Ready()) {
        Diagnostic("mp4:mp2 encoder init error!\n");
        return nullptr;
    }
    ctx->mainFile = std::move(mainFile);
    ctx->audioFile = std::move(audioFile);
    ctx->creationTime = creationTime;
    ctx->videoKind = kind;
    ctx->width = width;
    ctx->height = height;
    ctx->audioType = static_cast<Mp4AudioType>(audioType);
    ctx->w = {ctx->mainFile.get(), &ctx->errorSum, 0};
    WriteFtyp(ctx->w, kind == VIDEO_CODEC_H265 ? "hvc1" : "avc1");
    WriteFreeHeader(ctx->w, 8);
    ctx->mdatPosition = ctx->w.position;
    PutU32(ctx->w, 0);
    PutFourcc(ctx->w, "mdat");
    return ctx.release();
}

Mp4Result mp4_writer_put_nal(Mp4WriterContext* ctx, ByteSpan unit, int64_t timeMs) {
    if (!ctx || unit.empty() || !ctx->mainFile || timeMs < 0) return MP4_FAILED;
    const NalRole role = RoleOf(ctx->videoKind, unit);
    const bool slice = role == NalRole::Slice || role == NalRole::KeySlice;
    // A picture ends where the next begins; only whole pictures go into a checkpoint.
    if (ctx->pictureOpen &&
        (timeMs != ctx->videoSamples.back().timeMs || (slice && BeginsPicture(ctx->videoKind, unit))))
        ctx->pictureOpen = false;
    if (!ctx->pictureOpen) RunDueCheckpoint(*ctx, timeMs);

    // The configuration records give a parameter set 16 bits of length.
    if (role == NalRole::Vps || role == NalRole::Sps || role == NalRole::Pps) {
        if (unit.size() > 0xFFFF) return MP4_FAILED;
    }
    switch (role) {
    case NalRole::Skip: return MP4_OK;
    case NalRole::Vps: ctx->sets.vps.assign(unit.begin(), unit.end()); return MP4_OK;
    case NalRole::Sps: ctx->sets.sps.assign(unit.begin(), unit.end()); return MP4_OK;
    case NalRole::Pps: ctx->sets.pps.assign(unit.begin(), unit.end()); return MP4_OK;
    case NalRole::Slice:
    case NalRole::KeySlice: break;
    }
    return WriteSlice(*ctx, unit, timeMs, role == NalRole::KeySlice);
}
