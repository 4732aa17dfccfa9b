#include "mp4/writer/boxes.h"
#include "platform/diagnostics.h"

namespace {

constexpr uint8_t kLayerIIDescriptor[] = {0x03, 0x15, 0x00, 0x00, 0x00, 0x04, 0x0D, 0x6B,
                                          0x15, 0x00, 0x01, 0xA2, 0x00, 0x02, 0x0A, 0x70,
                                          0x00, 0x01, 0xF3, 0xF8, 0x06, 0x01, 0x02};
constexpr uint8_t kJpegDescriptor[] = {0x03, 0x80, 0x80, 0x80, 0x1B, 0x00, 0x01, 0x00, 0x04, 0x80, 0x80,
                                       0x80, 0x0D, 0x6C, 0x11, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x79, 0xD4,
                                       0x00, 0x0D, 0x79, 0xD4, 0x06, 0x80, 0x80, 0x80, 0x01, 0x02};

// Descriptor tag and a length in the four-byte form.
void PutDescriptor(BoxWriter& w, uint8_t tag, uint8_t length) {
    PutU8(w, tag);
    PutBytes(w, Bytes{0x80, 0x80, 0x80, length});
}

void WriteAvcC(BoxWriter& w, const Mp4ParameterSets& sets) {
    const uint64_t avcC = BeginBox(w, "avcC");
    if (CountFailure(w, !sets.sps.empty() && !sets.pps.empty()) == 0) {
        PutBytes(w, Bytes{0x01, 0x4D, 0x40, 0x1F, 0xFF, 0xE1});
        PutU16(w, static_cast<uint16_t>(sets.sps.size()));
        PutBytes(w, sets.sps);
        PutU8(w, 1);
        PutU16(w, static_cast<uint16_t>(sets.pps.size()));
        PutBytes(w, sets.pps);
    }
    EndBox(w, avcC);
}

void WriteHvcC(BoxWriter& w, const Mp4ParameterSets& sets) {
    const uint64_t hvcC = BeginBox(w, "hvcC");
    if (sets.vps.empty()) Diagnostic(" hvcc_array_add_nal_unit error!!!\n");
    if (sets.vps.empty() || sets.sps.empty() || sets.pps.empty()) {
        Diagnostic(" hvcc_write error!!!\n");
        CountFailure(w, false);
    } else {
        PutU8(w, 1);
        PutU8(w, 0x01);  // profile space 0, tier 0, Main
        PutU32(w, 0x60000000);
        PutZeros(w, 6);
        PutU8(w, 93);
        PutU16(w, 0xF000);
        PutU8(w, 0xFC);
        PutU8(w, 0xFD);
        PutU8(w, 0xF8);
        PutU8(w, 0xF8);
        PutU16(w, 0);
        PutU8(w, 0x0F);  // one temporal layer, nested, 4-byte lengths
        PutU8(w, 3);
        const std::pair<uint8_t, const Bytes*> arrays[] = {{32, &sets.vps}, {33, &sets.sps}, {34, &sets.pps}};
        for (const auto& [type, unit] : arrays) {
            PutU8(w, type);
            PutU16(w, 1);
            PutU16(w, static_cast<uint16_t>(unit->size()));
            PutBytes(w, *unit);
        }
    }
    EndBox(w, hvcC);
}

void WriteAacEsds(BoxWriter& w, const Mp4AacConfig& aac) {
    PutDescriptor(w, 0x03, 0x22);
    PutU16(w, 0);
    PutU8(w, 0);
    PutDescriptor(w, 0x04, 0x14);
    PutU8(w, 0x40);
    PutU8(w, 0x15);
    PutU24(w, 512);
    PutU32(w, aac.maxBitRate);
    PutU32(w, aac.averageBitRate);
    PutDescriptor(w, 0x05, 0x02);
    PutU16(w, static_cast<uint16_t>(0x1000 | aac.rateIndex << 7 | aac.channels << 3));
    PutDescriptor(w, 0x06, 0x01);
    PutU8(w, 0x02);
}

void WriteEsds(BoxWriter& w, const Mp4Track& track) {
    const uint64_t esds = BeginBox(w, "esds");
    PutU32(w, 0);
    if (track.entry == Mp4SampleEntry::Aac) {
        WriteAacEsds(w, track.aac);
    } else if (track.entry == Mp4SampleEntry::LayerII) {
        PutBytes(w, kLayerIIDescriptor);
    } else {
        PutBytes(w, kJpegDescriptor);
    }
    EndBox(w, esds);
}

void WriteVisualEntry(BoxWriter& w, const Mp4Track& track) {
    static constexpr char kCodes[3][5] = {"avc1", "hvc1", "mp4v"};
    const int kind = static_cast<int>(track.entry);
    const uint64_t entry = BeginBox(w, kCodes[kind]);
    PutZeros(w, 6);
    PutU16(w, 1);  // data reference index
    PutZeros(w, 2 + 2 + 12);
    PutU16(w, static_cast<uint16_t>(track.width));
    PutU16(w, static_cast<uint16_t>(track.height));
    PutU32(w, 0x00480000);
    PutU32(w, 0x00480000);
    PutU32(w, 0);
    PutU16(w, 1);     // frame count
    PutZeros(w, 32);  // compressor name
    PutU16(w, 0x0018);
    PutU16(w, 0xFFFF);
    if (track.entry == Mp4SampleEntry::Avc) WriteAvcC(w, *track.parameterSets);
    if (track.entry == Mp4SampleEntry::Hevc) WriteHvcC(w, *track.parameterSets);
    if (track.entry == Mp4SampleEntry::Jpeg) WriteEsds(w, track);
    EndBox(w, entry);
}

void WriteAudioEntry(BoxWriter& w, const Mp4Track& track) {
    const bool aac = track.entry == Mp4SampleEntry::Aac;
    const uint64_t entry = BeginBox(w, "mp4a");
    PutZeros(w, 6);
    PutU16(w, 1);
    PutZeros(w, 8);
    PutU16(w, static_cast<uint16_t>(aac ? track.aac.channels : 1));
    PutU16(w, 16);
    PutU16(w, 0);
    PutU16(w, 0);
    PutU32(w, (aac ? track.aac.sampleRate : 16000) << 16);
    WriteEsds(w, track);
    EndBox(w, entry);
}

}  // namespace

void WriteStsd(BoxWriter& w, const Mp4Track& track) {
    const uint64_t stsd = BeginBox(w, "stsd");
    PutU32(w, 0);
    PutU32(w, 1);
    if (track.entry == Mp4SampleEntry::Aac || track.entry == Mp4SampleEntry::LayerII) {
        WriteAudioEntry(w, track);
    } else {
        WriteVisualEntry(w, track);
    }
    EndBox(w, stsd);
}
