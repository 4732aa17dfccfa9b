// The MP4 writer of H.264 and H.265 recordings: video samples go straight into one `mdat`, the
// audio waits in a file of its own until the close appends it as one chunk, and every few seconds
// a video-only `moov` past the data (a checkpoint) keeps a file that is cut short playable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bytes.h"
#include "mp4/writer/boxes.h"
#include "mp4/writer/layer2_encoder.h"
#include "mp4/writer/mp4_output.h"
#include "vkcamera/values.h"

enum Mp4AudioType : int32_t {
    MP4_AUDIO_PCM8 = 1,   // to Layer II
    MP4_AUDIO_PCM16 = 2,  // to Layer II
    MP4_AUDIO_AAC = 3,    // ADTS frames
};

enum Mp4Result : int32_t { MP4_OK = 0, MP4_FAILED = -1 };

// Neither the mdat size nor the chunk offsets can reach past this.
inline constexpr uint64_t kMp4MaxOffset = 0xFFFFFFFF;

// Where a moov box lies in the file.
struct Mp4MoovSpot {
    uint64_t start = 0, end = 0;
};

struct Mp4WriterContext {
    std::unique_ptr<Mp4Output> mainFile;
    std::unique_ptr<Mp4Output> audioFile;
    uint32_t creationTime = 0;
    int32_t errorSum = 0;  // -1 for every failed write, seek, position query or flush
    BoxWriter w;           // over the main file
    uint64_t mdatPosition = 0;
    uint64_t mdatPayload = 0;
    VideoCodecType videoKind = VIDEO_CODEC_H264;
    int64_t firstVideoTime = -1;
    int64_t firstAudioTime = -1;
    Mp4ParameterSets sets;
    std::vector<Mp4Sample> videoSamples;
    bool pictureOpen = false;  // the last sample may still get slices
    bool dataPositionLost = false;
    int width = 640, height = 480;

    int64_t lastCheckpointTime = 0;
    uint32_t bytesSinceCheckpoint = 0;
    uint32_t largestCheckpointAmount = 0;
    // The moovs that the mdat size may lead a reader to: none before the first checkpoint, one, or
    // two while it is unknown whether a new mdat size reached the file. Nothing is written over them.
    std::vector<Mp4MoovSpot> liveMoovs;

    Mp4AudioType audioType = MP4_AUDIO_AAC;
    std::vector<Mp4Sample> audioSamples;
    uint64_t audioBytes = 0;  // in the audio file, all of it bound for the mdat
    bool audioPositionLost = false;
    bool aacSeen = false;
    Mp4AacConfig aac;
    int64_t lastRawAudioTime = -1;
    int32_t audioWraps = 0;
    // The samples at the front of the AAC that are its encoder's delay rather than sound; the
    // first frame's time is where the sound after them begins.
    uint32_t aacPriming = 0;
    Mp2Encoder encoder;

    uint64_t DataEnd() const { return mdatPosition + 8 + mdatPayload; }
    // Where the data must stop; 0 without a live moov.
    uint64_t FirstLiveMoov() const;
};

// Null for a bad size, audio type or kind (2 or 4), or a missing output.
Mp4WriterContext* mp4_writer_create(std::unique_ptr<Mp4Output> mainFile, std::unique_ptr<Mp4Output> audioFile,
                                    int width, int height, VideoCodecType kind, int audioType,
                                    uint32_t creationTime);

// One NAL unit without its start code.
Mp4Result mp4_writer_put_nal(Mp4WriterContext* ctx, ByteSpan unit, int64_t timeMs);

Mp4Result mp4_write_pcm_h264(const uint8_t* data, int length, int timeMs, Mp4WriterContext* ctx);

// Appends the first bytes of the audio file to the data, at the writer's position, and prints what
// the close of either kind says as it reads the audio back.
void AppendAudioChunk(BoxWriter& w, Mp4Output& audioFile, uint64_t bytes, Mp4AudioType type);

// Writes a video-only `moov` that leaves room for the reserve, or for `room` more bytes of data when
// that is more; MP4_FAILED leaves the previous checkpoint the valid one.
Mp4Result mp4_checkpoint(Mp4WriterContext* ctx, uint64_t room);

// Finalises the file and frees the context.
Mp4Result mp4_writer_close(Mp4WriterContext* ctx);

// The movie that a checkpoint (no audio) or the close describes; the tracks and the timing that
// the movie points to live in `parts`.
struct Mp4MovieParts {
    Mp4Track video, audio;
    std::vector<Mp4SttsEntry> videoRuns, audioRuns;
    Mp4Movie movie;
};
bool DescribeMovie(const Mp4WriterContext& ctx, size_t videoCount, bool withAudio, uint64_t audioOffset,
                   Mp4MovieParts& parts);
