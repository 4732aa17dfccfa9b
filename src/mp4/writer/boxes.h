// The boxes of an MP4 file, one small function each, from a description of the movie. Both writer
// kinds describe their file this way and share every box.
#pragma once

#include <cstdint>
#include <span>

#include "core/bytes.h"
#include "mp4/writer/box_writer.h"

// What is kept of each sample while recording: never its bytes.
struct Mp4Sample {
    int64_t timeMs;
    uint32_t size;  // in the file, with its length fields and any parameter sets in front
    bool key;
};

struct Mp4SttsEntry {
    uint32_t count;
    uint32_t delta;
};

enum class Mp4SampleEntry { Avc, Hevc, Jpeg, Aac, LayerII };

struct Mp4ParameterSets {
    Bytes vps, sps, pps;  // the latest of each kind, without start codes
};

struct Mp4AacConfig {
    int rateIndex = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    uint32_t maxBitRate = 0;
    uint32_t averageBitRate = 0;
};

// An empty first entry (media time -1) when the track starts this much after the movie, then the
// media from `mediaTime` on, in the track's timescale: what lies before it is not presented.
struct Mp4Edit {
    bool present = true;
    uint32_t emptyMs = 0;
    uint32_t mediaTime = 0;
};

struct Mp4Track {
    uint32_t id = 1;
    Mp4SampleEntry entry = Mp4SampleEntry::Avc;
    uint32_t timescale = 1000;
    uint32_t mediaDuration = 0;  // in the timescale
    uint32_t trackDuration = 0;  // in the movie timescale
    int width = 0, height = 0;
    Mp4Edit edit;
    std::span<const Mp4Sample> samples;
    std::span<const Mp4SttsEntry> stts;
    bool syncTable = false;
    uint32_t chunkOffset = 0;
    const Mp4ParameterSets* parameterSets = nullptr;
    Mp4AacConfig aac;
};

struct Mp4Movie {
    uint32_t creationTime = 0;  // seconds since 1904
    uint32_t durationMs = 0;
    const Mp4Track* video = nullptr;
    const Mp4Track* audio = nullptr;  // none when null
    bool userData = true;
};

inline constexpr uint32_t kMovieTimescale = 1000;

void WriteFtyp(BoxWriter& w, const char (&videoBrand)[5]);
void WriteFreeHeader(BoxWriter& w, uint32_t size);
void WriteMoov(BoxWriter& w, const Mp4Movie& movie);

// Inside the sample tables.
void WriteStsd(BoxWriter& w, const Mp4Track& track);
void WriteStbl(BoxWriter& w, const Mp4Track& track);
