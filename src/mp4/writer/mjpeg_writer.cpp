/*
 * Records JPEG pictures and Layer II sound into one MP4. Pictures go straight into the main file's
 * mdat, while encoded sound collects in a second file. Closing appends that sound behind the
 * pictures, fills in the mdat size and writes the movie box from the lists kept in the context.
 * Calls start with mp4_mjpeg_create and end with mp4_mjpeg_close, which frees the context even if
 * the recording has already failed.
 */
#include "mp4/writer/mjpeg_writer.h"

#include <algorithm>

namespace {

// The last picture has no successor to take its duration from.
constexpr uint32_t kLastPictureMs = 50;
// 16 audio ticks make one millisecond.
constexpr uint32_t kLayerIIMsDivisor = kLayerIIRate / 1000;

// The first FF D8 whose FF follows no other FF, and the FF D9 after it.
std::optional<ByteSpan> FindPicture(ByteSpan bytes, bool& hasStart) {
    hasStart = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xD8 || (i > 0 && bytes[i - 1] == 0xFF)) continue;
        hasStart = true;
        for (size_t j = i + 2; j + 1 < bytes.size(); ++j) {
            // The result includes both markers: a start at 3 and an end at 10 give 9 bytes from
            // index 3.
            if (bytes[j] == 0xFF && bytes[j + 1] == 0xD9) return bytes.subspan(i, j + 2 - i);
        }
        // An empty result with hasStart set tells the caller that the picture is cut off, as
        // opposed to no picture at all.
        return {};
    }
    return {};
}

// Ends the recording but not the context: `ended` makes later writes fail at once, and the caller
// must still close. The null checks allow a call after the main file has been released.
void EndFile(Mp4MjpegContext& ctx) {
    if (ctx.mainFile) ctx.mainFile->Close();
    if (ctx.audioFile) ctx.audioFile->Close();
    ctx.mainFile.reset();
    ctx.audioFile.reset();
    ctx.pictures = {};
    ctx.audioFrames = {};
    ctx.encoder = Mp2Encoder();
    ctx.ended = true;
}

bool WriteAt(BoxWriter& w, uint64_t at, bool& positionLost, ByteSpan bytes) {
    // After a failed write the file's position is unknown, so the next call seeks to `at` first.
    // Otherwise the writer must already stand there. The failure stays in the error sum, so
    // closing reports it even when later writes succeed.
    if (positionLost && SeekWriter(w, at) == 0) positionLost = false;
    if (positionLost || PutBytes(w, bytes) != 0) {
        positionLost = true;
        return false;
    }
    return true;
}

void WriteMovie(Mp4MjpegContext& ctx, uint64_t audioOffset) {
    std::vector<Mp4SttsEntry> videoRuns;
    uint32_t videoDuration = 0;
    for (size_t i = 0; i < ctx.pictures.size(); ++i) {
        const int64_t next = i + 1 < ctx.pictures.size() ? ctx.pictures[i + 1].timeMs - ctx.pictures[i].timeMs
                                                         : kLastPictureMs;
        // Each picture lasts until the next one. Times 0, 40, 40, 100 give 40, 1, 60 and 50, as
        // equal or backward times are raised to 1 ms.
        videoRuns.push_back({1, static_cast<uint32_t>(std::clamp<int64_t>(next, 1, 0xFFFFFFF))});
        videoDuration += videoRuns.back().delta;
    }
    const auto frames = static_cast<uint32_t>(ctx.audioFrames.size());
    // Every frame has the same length, so one run covers them all: 10 frames are 11,520 ticks, or
    // 720 ms.
    const std::vector<Mp4SttsEntry> audioRuns = {{frames, static_cast<uint32_t>(kLayerIIFrameSamples)}};
    const uint32_t audioTicks = frames * static_cast<uint32_t>(kLayerIIFrameSamples);

    // The tracks only view the lists and the local run vectors, so these must live until WriteMoov
    // returns. syncTable stays false, as each picture stands alone.
    const Mp4Track video{.id = 1,
                         .entry = Mp4SampleEntry::Jpeg,
                         .timescale = kMovieTimescale,
                         .mediaDuration = videoDuration,
                         .trackDuration = videoDuration,
                         .width = ctx.width,
                         .height = ctx.height,
                         .samples = ctx.pictures,
                         .stts = videoRuns,
                         .chunkOffset = static_cast<uint32_t>(ctx.mdatPosition + 8)};
    const Mp4Track audio{.id = 2,
                         .entry = Mp4SampleEntry::LayerII,
                         .timescale = kLayerIIRate,
                         .mediaDuration = audioTicks,
                         .trackDuration = audioTicks / kLayerIIMsDivisor,
                         .edit = {.present = false},
                         .samples = ctx.audioFrames,
                         .stts = audioRuns,
                         .chunkOffset = static_cast<uint32_t>(audioOffset)};
    const Mp4Movie movie{.creationTime = ctx.creationTime,
                         .durationMs = std::max(videoDuration, audio.trackDuration),
                         .video = &video,
                         .audio = &audio,
                         .userData = false};
    WriteMoov(ctx.w, movie);
}

}  // namespace

// On success the caller owns the returned context and must pass it to mp4_mjpeg_close. On failure
// the result is null and both files are destroyed with their pointers.
Mp4MjpegContext* mp4_mjpeg_create(std::unique_ptr<Mp4Output> mainFile, std::unique_ptr<Mp4Output> audioFile,
                                  int width, int height, int audioType) {
    if ((audioType != MP4_AUDIO_PCM8 && audioType != MP4_AUDIO_PCM16) || width <= 0 || height <= 0)
        return nullptr;
    if (!mainFile || !audioFile) return nullptr;
    auto ctx = std::make_unique<Mp4MjpegContext>();
    if (!ctx->encoder.Ready()) return nullptr;
    ctx->mainFile = std::move(mainFile);
    ctx->audioFile = std::move(audioFile);
    ctx->width = width;
    ctx->height = height;
    ctx->audioType = static_cast<Mp4AudioType>(audioType);
    // The writer keeps raw pointers to the main file and to the context's error sum, so the file
    // is moved in first and the context must stay at its address.
    ctx->w = {ctx->mainFile.get(), &ctx->errorSum, 0};
    WriteFtyp(ctx->w, "avc1");
    WriteFreeHeader(ctx->w, 8);
    // After 32 bytes of ftyp and 8 of free this is 40, so the first picture starts at 48.
    ctx->mdatPosition = ctx->w.position;
    // A placeholder until closing, when the payload size is known.
    PutU32(ctx->w, 0);
    PutFourcc(ctx->w, "mdat");
    return ctx.release();
}

Mp4Result mp4_mjpeg_write_picture(Mp4MjpegContext* ctx, const uint8_t* data, int length, int timeMs) {
    if (!ctx || ctx->ended) return MP4_FAILED;
    if (!data || !ctx->mainFile || length <= 0 || timeMs < 0) {
        EndFile(*ctx);
        return MP4_FAILED;
    }
    bool hasStart = false;
    const auto picture = FindPicture(ByteSpan(data, static_cast<size_t>(length)), hasStart);
    if (!hasStart) {
        EndFile(*ctx);
        return MP4_FAILED;
    }
    // A cut-off picture is dropped without ending the recording.
    if (!picture) return MP4_OK;
    // The sound counts too, because it will be appended behind the pictures. Reaching the limit
    // leaves the context open, so what was recorded can still be closed into a file.
    if (ctx->DataEnd() + picture->size() + ctx->audioBytes > kMp4MaxOffset) return MP4_FAILED;
    if (!WriteAt(ctx->w, ctx->DataEnd(), ctx->dataPositionLost, *picture)) return MP4_FAILED;
    // Listed only after the write succeeded, so the sizes add up to the bytes in the file.
    ctx->pictures.push_back({timeMs, static_cast<uint32_t>(picture->size()), true});
    ctx->mdatPayload += picture->size();
    return MP4_OK;
}

Mp4Result mp4_mjpeg_write_audio(Mp4MjpegContext* ctx, const uint8_t* data, int length) {
    if (!ctx || ctx->ended) return MP4_FAILED;
    // Made anew for each call, so it takes its position from audioBytes; whether the file's
    // position was lost is kept in the context.
    BoxWriter audioWriter{ctx->audioFile.get(), &ctx->errorSum, ctx->audioBytes};
    const LayerIISink sink = [&](ByteSpan frame) {
        if (ctx->DataEnd() + ctx->audioBytes + frame.size() > kMp4MaxOffset) return false;
        if (!WriteAt(audioWriter, ctx->audioBytes, ctx->audioPositionLost, frame)) return false;
        ctx->audioBytes += frame.size();
        // The time stays 0, since the sound is timed by its frame count alone.
        ctx->audioFrames.push_back({0, static_cast<uint32_t>(frame.size()), true});
        return true;
    };
    // Null or empty input becomes an empty span, which the encoder functions refuse, and that ends
    // the recording.
    const ByteSpan pcm = data && length > 0 ? ByteSpan(data, static_cast<size_t>(length)) : ByteSpan();
    const int result = ctx->audioType == MP4_AUDIO_PCM8 ? mp4_encode_pcm8_mp2(ctx->encoder, pcm, sink)
                                                        : mp4_encode_pcm16_mp2(ctx->encoder, pcm, sink);
    if (result == 0) return MP4_OK;
    EndFile(*ctx);
    return MP4_FAILED;
}

Mp4Result mp4_mjpeg_close(Mp4MjpegContext* ctx) {
    if (!ctx) return MP4_FAILED;
    // Frees the context on every way out.
    const std::unique_ptr<Mp4MjpegContext> owner(ctx);
    if (ctx->ended || ctx->pictures.empty()) {
        EndFile(*ctx);
        return MP4_FAILED;
    }
    BoxWriter& w = ctx->w;
    // Goes back over whatever a failed picture write left, so the sound follows the last good
    // picture.
    if (ctx->dataPositionLost) SeekWriter(w, ctx->DataEnd());
    // Taken before the sound is appended, as this is where its chunk starts.
    const uint64_t audioOffset = ctx->DataEnd();
    AppendAudioChunk(w, *ctx->audioFile, ctx->audioBytes, ctx->audioType);
    ctx->mdatPayload += ctx->audioBytes;
    const uint64_t moovAt = w.position;
    SeekWriter(w, ctx->mdatPosition);
    // The size includes the 8-byte header: a payload of 1,000 gives 1,008.
    PutU32(w, static_cast<uint32_t>(8 + ctx->mdatPayload));
    SeekWriter(w, moovAt);
    WriteMovie(*ctx, audioOffset);
    // A failed close must count before the result is read from the error sum. The reset after it
    // keeps EndFile from closing the file twice.
    CountFailure(w, ctx->mainFile->Close());
    ctx->mainFile.reset();
    const Mp4Result result = ctx->errorSum == 0 ? MP4_OK : MP4_FAILED;
    EndFile(*ctx);
    return result;
}
