#include "core/audio_headers.h"
#include "mp4/writer/mp4_writer.h"
#include "platform/diagnostics.h"

namespace {

// The cameras' clock runs at 90 kHz in 33 bits; in milliseconds it wraps every 2^33 / 90.
constexpr int64_t kClockWrap = (int64_t{1} << 33);

// Audio times come as the camera stamps them, while the video's are already unwrapped: both go
// on one time line.
int64_t UnwrapAudioTime(Mp4WriterContext& ctx, int64_t rawMs) {
    if (ctx.lastRawAudioTime >= 0 && ctx.lastRawAudioTime - rawMs > kClockWrap / 90 / 2) ++ctx.audioWraps;
    ctx.lastRawAudioTime = rawMs;
    return rawMs + ctx.audioWraps * kClockWrap / 90;
}

// Everything in the audio file goes into the mdat, so the audio counts against the offsets too.
bool AudioFits(const Mp4WriterContext& ctx, size_t size) {
    return ctx.DataEnd() + ctx.audioBytes + size <= kMp4MaxOffset;
}

// Appends the bytes to the audio file; after a failure the next bytes take their place.
bool PutAudioBytes(Mp4WriterContext& ctx, ByteSpan bytes) {
    BoxWriter w{ctx.audioFile.get(), &ctx.errorSum, ctx.audioBytes};
    if (ctx.audioPositionLost && SeekWriter(w, ctx.audioBytes) == 0) ctx.audioPositionLost = false;
    if (ctx.audioPositionLost || PutBytes(w, bytes) != 0) {
        ctx.audioPositionLost = true;
        return false;
    }
    ctx.audioBytes += bytes.size();
    return true;
}

Mp4Result WriteAacFrame(Mp4WriterContext& ctx, ByteSpan frame, int64_t timeMs) {
    const auto header = ParseAdtsHeader(frame);
    // Exactly one whole frame: the sample sizes must be those of the bytes in the file.
    if (!header || header->frameSize != frame.size() || frame.size() < header->headerSize ||
        header->sampleRate == 0)
        return MP4_FAILED;
    // A header alone holds no sound to keep.
    if (frame.size() == header->headerSize) return MP4_OK;
    // One track has one configuration.
    if (ctx.aacSeen && (header->rateIndex != ctx.aac.rateIndex || header->channels != ctx.aac.channels))
        return MP4_FAILED;
    const ByteSpan payload = frame.subspan(header->headerSize);
    if (!AudioFits(ctx, payload.size())) return MP4_FAILED;
    Diagnostic("mp4_write_pcm_h264: AAC process\n");
    if (!PutAudioBytes(ctx, payload)) return MP4_FAILED;
    if (!ctx.aacSeen) {
        ctx.aacSeen = true;
        ctx.aac.rateIndex = header->rateIndex;
        ctx.aac.channels = header->channels;
        ctx.aac.sampleRate = header->sampleRate;
    }
    ctx.audioSamples.push_back({timeMs, static_cast<uint32_t>(payload.size()), true});
    return MP4_OK;
}

Mp4Result WriteLayerII(Mp4WriterContext& ctx, ByteSpan pcm, int64_t timeMs) {
    const LayerIISink sink = [&](ByteSpan frame) {
        if (!AudioFits(ctx, frame.size()) || !PutAudioBytes(ctx, frame)) return false;
        ctx.audioSamples.push_back({timeMs, static_cast<uint32_t>(frame.size()), true});
        return true;
    };
    const int result = ctx.audioType == MP4_AUDIO_PCM8 ? mp4_encode_pcm8_mp2(ctx.encoder, pcm, sink)
                                                       : mp4_encode_pcm16_mp2(ctx.encoder, pcm, sink);
    return result == 0 ? MP4_OK : MP4_FAILED;
}

}  // namespace

Mp4Result mp4_write_pcm_h264(const uint8_t* data, int length, int timeMs, Mp4WriterContext* ctx) {
    if (!ctx || !ctx->audioFile) return MP4_FAILED;
    const int64_t time = UnwrapAudioTime(*ctx, timeMs);
    if (ctx->firstAudioTime < 0) ctx->firstAudioTime = time;
    if (!data || length <= 0) {
        if (ctx->audioType != MP4_AUDIO_AAC) Diagnostic("mp4:mp2 eocoder:input param error!\n");
        return MP4_FAILED;
    }
    const ByteSpan bytes(data, static_cast<size_t>(length));
    return ctx->audioType == MP4_AUDIO_AAC ? WriteAacFrame(*ctx, bytes, time)
                                           : WriteLayerII(*ctx, bytes, time);
}

void AppendAudioChunk(BoxWriter& w, Mp4Output& audioFile, uint64_t bytes, Mp4AudioType type) {
    const bool read = CopyFrom(w, audioFile, bytes) == 0;
    if (type == MP4_AUDIO_AAC) {
        // The frames are read until the end of the file, where no header follows.
        Diagnostic(read ? "Read aac header fail\n" : "Read AAC frame fail\n");
    } else if (bytes == 0) {
        Diagnostic("mp4:input mp2:handle mp2 header error(EOF or read error)\n");
    } else if (!read) {
        Diagnostic("mp4:mp2 input:read file error\n");
    }
}
