/*
 * Takes transport packets apart without keeping any state between calls. ParseTsPacket yields a
 * PID and a payload, which the caller hands to the PES or table parser that fits the PID; the PAT
 * names the PIDs on which the program maps arrive. Payloads, PES data and descriptors are views
 * into the caller's bytes and must not outlive them.
 */
#include "stream/ts/ts_packet.h"

namespace {

constexpr uint8_t kPesStartCode[] = {0, 0, 1};
// Start code, stream id, packet length, two flag bytes and the header data length.
constexpr size_t kPesHeaderSize = 9;
constexpr size_t kPtsSize = 5;

constexpr size_t kSectionHeaderSize = 3;  // table_id and section_length
constexpr size_t kCrcSize = 4;
constexpr size_t kPatFixedSize = 8;   // up to the first program
constexpr size_t kPmtFixedSize = 12;  // up to the program info
constexpr size_t kPatEntrySize = 4;
constexpr size_t kPmtEntrySize = 5;

uint16_t Low12(ByteSpan bytes, size_t offset) { return ReadBigEndian<uint16_t>(bytes, offset) & 0x0FFF; }
uint16_t Low13(ByteSpan bytes, size_t offset) { return ReadBigEndian<uint16_t>(bytes, offset) & 0x1FFF; }

// Joins groups of 3, 8, 7, 8 and 7 bits and drops the marker bits between them: 21 00 05 BF 21
// gives 65,536 + 24,448 + 16 = 90,000.
uint64_t ReadPts(ByteSpan bytes) {
    const auto byte = [&](size_t i) { return uint64_t{bytes[i]}; };
    return (byte(0) >> 1 & 7) << 30 | byte(1) << 22 | (byte(2) >> 1) << 15 | byte(3) << 7 | byte(4) >> 1;
}

// The section that the pointer field points to, from its table_id up to its CRC; empty when it
// does not fit into the payload or is too short to hold its fixed fields.
ByteSpan SectionBody(ByteSpan payload, size_t fixedSize) {
    if (payload.empty()) return {};
    // The pointer field tells how many bytes to skip between itself and the section.
    const size_t start = 1 + size_t{payload[0]};
    if (start + kSectionHeaderSize > payload.size()) return {};
    const ByteSpan section = payload.subspan(start);
    const size_t total = kSectionHeaderSize + Low12(section, 1);
    // The lower bound lets callers read the fixed fields of a non-empty result without checking
    // again.
    if (total > section.size() || total < fixedSize + kCrcSize) return {};
    return section.first(total - kCrcSize);
}

}  // namespace

std::optional<TsPacket> ParseTsPacket(std::span<const uint8_t, kTsPacketSize> bytes) {
    if (bytes[0] != kTsSyncByte) return {};
    const int control = bytes[3] >> 4 & 3;
    size_t offset = 4;
    // Bit 1 announces an adaptation field, bit 0 a payload. A field length of 183 ends exactly at
    // byte 188 and leaves an empty payload; 184 is refused.
    if (control & 2) {
        offset += 1 + size_t{bytes[4]};
        if (offset > bytes.size()) return {};
    }
    return TsPacket{
        .pid = Low13(bytes, 1),
        .startsUnit = (bytes[1] & 0x40) != 0,
        .payload = control & 1 ? ByteSpan(bytes).subspan(offset) : ByteSpan(),
    };
}

std::optional<PesHeader> ParsePesHeader(ByteSpan payload) {
    if (payload.size() < kPesHeaderSize || !StartsWith(payload, kPesStartCode)) return {};
    const size_t dataLength = payload[8];
    if (kPesHeaderSize + dataLength > payload.size()) return {};
    PesHeader header{.data = payload.subspan(kPesHeaderSize + dataLength)};
    // The upper of the two flag bits is set both for a PTS alone and for a PTS with DTS.
    const bool hasPts = (payload[7] >> 6 & 2) != 0;
    if (hasPts && dataLength >= kPtsSize) header.pts = ReadPts(payload.subspan(kPesHeaderSize));
    return header;
}

std::vector<PatProgram> ParsePat(ByteSpan payload) {
    const ByteSpan section = SectionBody(payload, kPatFixedSize);
    std::vector<PatProgram> programs;
    for (size_t at = kPatFixedSize; at + kPatEntrySize <= section.size(); at += kPatEntrySize) {
        const auto number = ReadBigEndian<uint16_t>(section, at);
        if (number != 0) programs.push_back({number, Low13(section, at + 2)});
    }
    return programs;
}

std::vector<PmtStream> ParsePmt(ByteSpan payload) {
    const ByteSpan section = SectionBody(payload, kPmtFixedSize);
    // Needed because the program info length is read at offset 10 below; ParsePat's loop simply
    // does not run on an empty section.
    if (section.empty()) return {};
    std::vector<PmtStream> streams;
    size_t at = kPmtFixedSize + Low12(section, 10);
    while (at + kPmtEntrySize <= section.size()) {
        const size_t infoLength = Low12(section, at + 3);
        // Descriptors that overrun the section end the list, and the streams found before them are
        // kept.
        if (at + kPmtEntrySize + infoLength > section.size()) break;
        streams.push_back({
            .type = section[at],
            .pid = Low13(section, at + 1),
            .esInfo = section.subspan(at + kPmtEntrySize, infoLength),
        });
        at += kPmtEntrySize + infoLength;
    }
    return streams;
}
