/*
 * Writes the file type box, the free box header and the whole movie box, nesting the track boxes
 * down to the sample tables, which WriteStbl fills. Boxes of fixed layout carry their size as a
 * literal, so a field added or removed means changing that number and those of the fixed boxes
 * around it. Boxes with variable content use BeginBox and EndBox instead. Results are not checked
 * here, because each failure already lands in the writer's error sum.
 */
#include "mp4/writer/boxes.h"

#include <algorithm>

namespace {

// The identity matrix: 0x00010000 is 1.0 in 16.16 fixed point, and the last element is 1.0 in
// 2.30.
constexpr uint32_t kMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
constexpr char kToolName[] = "MP4 for IPC";

// The version is the top byte of this word, so flags below 2^24 give version 0, whose times and
// durations are 32 bits wide.
void PutVersionFlags(BoxWriter& w, uint32_t flags) { PutU32(w, flags); }

void PutMatrix(BoxWriter& w) {
    for (const uint32_t value : kMatrix) PutU32(w, value);
}

void PutBoxHeader(BoxWriter& w, uint32_t size, const char (&type)[5]) {
    PutU32(w, size);
    PutFourcc(w, type);
}

void WriteMvhd(BoxWriter& w, const Mp4Movie& movie) {
    // 108 is the 8-byte header, 4 of version and flags, 16 of times, 16 up to the matrix, 36 of
    // matrix, 24 of zeros and 4 of track ID.
    PutBoxHeader(w, 108, "mvhd");
    PutVersionFlags(w, 0);
    PutU32(w, movie.creationTime);
    PutU32(w, movie.creationTime);
    PutU32(w, kMovieTimescale);
    PutU32(w, movie.durationMs);
    // Playback rate 1.0 in 16.16, then volume 1.0 in 8.8.
    PutU32(w, 0x00010000);
    PutU16(w, 0x0100);
    PutZeros(w, 2 + 8);
    PutMatrix(w);
    PutZeros(w, 6 * 4);
    // The next free track ID, so it must stay above the IDs of the tracks written.
    PutU32(w, 3);
}

void WriteTkhd(BoxWriter& w, const Mp4Track& track, uint32_t creationTime) {
    const bool video = track.entry == Mp4SampleEntry::Avc || track.entry == Mp4SampleEntry::Hevc ||
                       track.entry == Mp4SampleEntry::Jpeg;
    PutBoxHeader(w, 92, "tkhd");
    PutVersionFlags(w, 0x00000F);
    PutU32(w, creationTime);
    PutU32(w, creationTime);
    PutU32(w, track.id);
    PutU32(w, 0);
    PutU32(w, track.trackDuration);
    PutZeros(w, 8);
    PutU16(w, 0);  // layer
    PutU16(w, 0);  // alternate group
    // Volume in 8.8 fixed point: 1.0 for sound, 0 for pictures.
    PutU16(w, video ? 0 : 0x0100);
    PutU16(w, 0);
    PutMatrix(w);
    // Sizes are 16.16 fixed point: a width of 1920 is written as 0x07800000.
    PutU32(w, static_cast<uint32_t>(video ? track.width : 0) << 16);
    PutU32(w, static_cast<uint32_t>(video ? track.height : 0) << 16);
}

void PutEditEntry(BoxWriter& w, uint32_t duration, uint32_t mediaTime) {
    PutU32(w, duration);
    PutU32(w, mediaTime);
    PutU32(w, 0x00010000);
}

void WriteEdts(BoxWriter& w, const Mp4Track& track) {
    if (!track.edit.present) return;
    const bool empty = track.edit.emptyMs > 0;
    // Each entry takes 12 bytes: elst is 16 + 12 = 28 with one and 40 with two, and edts adds its
    // own 8.
    PutBoxHeader(w, empty ? 48 : 36, "edts");
    PutBoxHeader(w, empty ? 40 : 28, "elst");
    PutVersionFlags(w, 0);
    PutU32(w, empty ? 2 : 1);
    // 0xFFFFFFFF is -1 as the signed media time. This entry comes first because entries play in
    // order.
    if (empty) PutEditEntry(w, track.edit.emptyMs, 0xFFFFFFFF);
    // The media edit lasts as long as what it presents.
    const uint64_t skippedMs =
        track.timescale ? uint64_t{track.edit.mediaTime} * kMovieTimescale / track.timescale : 0;
    // A media time of 1024 at 8,000 Hz skips 128 ms, so a track of 5,000 ms presents 4,872. The
    // minimum keeps the unsigned subtraction from going below zero.
    PutEditEntry(
        w, track.trackDuration - static_cast<uint32_t>(std::min<uint64_t>(skippedMs, track.trackDuration)),
        track.edit.mediaTime);
}

void WriteMdhd(BoxWriter& w, const Mp4Track& track, uint32_t creationTime) {
    PutBoxHeader(w, 32, "mdhd");
    PutVersionFlags(w, 0);
    PutU32(w, creationTime);
    PutU32(w, creationTime);
    PutU32(w, track.timescale);
    PutU32(w, track.mediaDuration);
    // Three letters of five bits each, counted from 0x60: 21, 14 and 4.
    PutU16(w, 0x55C4);  // und
    PutU16(w, 0);
}

void WriteHdlr(BoxWriter& w, bool video) {
    PutBoxHeader(w, 44, "hdlr");
    PutVersionFlags(w, 0);
    PutFourcc(w, "mhlr");
    PutFourcc(w, video ? "vide" : "soun");
    PutZeros(w, 12);
    // The length includes the terminating zero, 12 bytes in all, which the box size of 44 counts
    // on.
    PutBytes(w, AsBytes({kToolName, sizeof kToolName}));
}

void WriteMediaHeader(BoxWriter& w, bool video) {
    if (video) {
        PutBoxHeader(w, 20, "vmhd");
        PutVersionFlags(w, 1);
        PutZeros(w, 8);
    } else {
        PutBoxHeader(w, 16, "smhd");
        PutVersionFlags(w, 0);
        PutU32(w, 0);
    }
}

void WriteDinf(BoxWriter& w) {
    const uint64_t dinf = BeginBox(w, "dinf");
    PutBoxHeader(w, 28, "dref");
    PutVersionFlags(w, 0);
    PutU32(w, 1);
    PutBoxHeader(w, 12, "url ");
    PutVersionFlags(w, 1);  // the media is in this file
    EndBox(w, dinf);
}

void WriteMinf(BoxWriter& w, const Mp4Track& track, bool video) {
    const uint64_t minf = BeginBox(w, "minf");
    WriteMediaHeader(w, video);
    WriteDinf(w);
    WriteStbl(w, track);
    EndBox(w, minf);
}

void WriteMdia(BoxWriter& w, const Mp4Track& track, bool video, uint32_t creationTime) {
    const uint64_t mdia = BeginBox(w, "mdia");
    WriteMdhd(w, track, creationTime);
    WriteHdlr(w, video);
    WriteMinf(w, track, video);
    EndBox(w, mdia);
}

void WriteTrak(BoxWriter& w, const Mp4Track& track, bool video, uint32_t creationTime) {
    const uint64_t trak = BeginBox(w, "trak");
    WriteTkhd(w, track, creationTime);
    WriteEdts(w, track);
    WriteMdia(w, track, video, creationTime);
    EndBox(w, trak);
}

void WriteUdta(BoxWriter& w) {
    // The sizes nest: data 27, its item 35, ilst 43; meta is 12 + 33 + 43 = 88, and udta adds 8.
    PutBoxHeader(w, 96, "udta");
    PutBoxHeader(w, 88, "meta");
    PutVersionFlags(w, 0);
    PutBoxHeader(w, 33, "hdlr");
    PutVersionFlags(w, 0);
    PutU32(w, 0);
    PutFourcc(w, "mdir");
    PutZeros(w, 12 + 1);
    PutBoxHeader(w, 43, "ilst");
    PutU32(w, 35);
    PutBytes(w, Bytes{0xA9, 't', 'o', 'o'});
    PutBoxHeader(w, 27, "data");
    PutU32(w, 1);  // UTF-8
    PutU32(w, 0);
    // Here the name goes without its terminating zero: 16 + 11 bytes make the 27 of the data box.
    PutBytes(w, AsBytes(kToolName));
}

}  // namespace

void WriteFtyp(BoxWriter& w, const char (&videoBrand)[5]) {
    PutBoxHeader(w, 32, "ftyp");
    PutFourcc(w, "isom");
    PutU32(w, 512);
    PutFourcc(w, "isom");
    PutFourcc(w, "iso2");
    PutFourcc(w, videoBrand);
    PutFourcc(w, "mp41");
}

// Only the header is written. For a size above 8 the caller must account for the remaining bytes;
// 8 makes an empty box.
void WriteFreeHeader(BoxWriter& w, uint32_t size) { PutBoxHeader(w, size, "free"); }

void WriteMoov(BoxWriter& w, const Mp4Movie& movie) {
    const uint64_t moov = BeginBox(w, "moov");
    WriteMvhd(w, movie);
    // The video track is required and must not be null; only the audio is optional.
    WriteTrak(w, *movie.video, true, movie.creationTime);
    if (movie.audio) WriteTrak(w, *movie.audio, false, movie.creationTime);
    if (movie.userData) WriteUdta(w);
    EndBox(w, moov);
}
