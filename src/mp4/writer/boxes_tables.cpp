/*
 * Writes the tables that let a player find and time each sample of a track. All samples of a track
 * lie in one chunk, back to back, so one chunk offset and the list of sizes locate every one of
 * them. WriteStbl puts the tables in order inside their parent box.
 */
#include "mp4/writer/boxes.h"

namespace {

void PutFullBoxStart(BoxWriter& w, uint32_t size, const char (&type)[5]) {
    PutU32(w, size);
    PutFourcc(w, type);
    PutU32(w, 0);  // version and flags
}

void WriteStts(BoxWriter& w, const Mp4Track& track) {
    // 16 bytes of header, flags and count, then 8 for each run: two runs make 32.
    PutFullBoxStart(w, static_cast<uint32_t>(16 + 8 * track.stts.size()), "stts");
    PutU32(w, static_cast<uint32_t>(track.stts.size()));
    for (const Mp4SttsEntry& entry : track.stts) {
        PutU32(w, entry.count);
        PutU32(w, entry.delta);
    }
}

void WriteStss(BoxWriter& w, const Mp4Track& track) {
    // Without this table, players take every sample as a sync sample.
    if (!track.syncTable) return;
    const uint64_t stss = BeginBox(w, "stss");
    PutU32(w, 0);
    const uint64_t countAt = w.position;
    PutU32(w, 0);
    uint32_t count = 0;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        if (!track.samples[i].key) continue;
        // Sample numbers start at 1: keys at indexes 0 and 25 are listed as 1 and 26.
        PutU32(w, static_cast<uint32_t>(i + 1));
        ++count;
    }
    const uint64_t end = w.position;
    SeekWriter(w, countAt);
    PutU32(w, count);
    // EndBox takes the current position as the box's end, so the writer must be back there first.
    SeekWriter(w, end);
    EndBox(w, stss);
}

void WriteStsc(BoxWriter& w, const Mp4Track& track) {
    const uint64_t stsc = BeginBox(w, "stsc");
    PutU32(w, 0);
    // One entry: from chunk 1 on, each chunk holds all the samples and uses sample description 1.
    PutU32(w, 1);
    PutU32(w, 1);
    PutU32(w, static_cast<uint32_t>(track.samples.size()));
    PutU32(w, 1);
    EndBox(w, stsc);
}

void WriteStsz(BoxWriter& w, const Mp4Track& track) {
    const uint64_t stsz = BeginBox(w, "stsz");
    PutU32(w, 0);
    // A common size of 0 says that the sizes are listed one by one.
    PutU32(w, 0);
    PutU32(w, static_cast<uint32_t>(track.samples.size()));
    for (const Mp4Sample& sample : track.samples) PutU32(w, sample.size);
    EndBox(w, stsz);
}

void WriteStco(BoxWriter& w, const Mp4Track& track) {
    const uint64_t stco = BeginBox(w, "stco");
    PutU32(w, 0);
    PutU32(w, 1);
    PutU32(w, track.chunkOffset);
    EndBox(w, stco);
}

}  // namespace

void WriteStbl(BoxWriter& w, const Mp4Track& track) {
    const uint64_t stbl = BeginBox(w, "stbl");
    WriteStsd(w, track);
    WriteStts(w, track);
    WriteStss(w, track);
    WriteStsc(w, track);
    WriteStsz(w, track);
    WriteStco(w, track);
    EndBox(w, stbl);
}
